#pragma once
// The path rules of archive entries, apart from any file system: which names may be written
// and which link targets stay inside the destination.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace vantorel::unpack {

// Longest entry name accepted; longer ones could not be opened through any path later.
inline constexpr std::size_t kMaxEntryName = 4096;

// The components of an entry's name with "." and empty components dropped ("./bin/x/" ->
// {"bin", "x"}; "./" -> {}). Refused: an absolute name, a ".." component, a name longer than
// kMaxEntryName. The error is the reason alone.
fw::Result<std::vector<std::string>> entry_components(std::string_view name);

// Whether a symbolic link whose folder is `folder` (components below the destination) and
// whose target text is `target` points inside the destination, taken as written. Absolute
// and empty targets never do.
bool link_target_inside(const std::vector<std::string>& folder, std::string_view target);

// "a/b/c" from components.
std::string join(const std::vector<std::string>& components, std::size_t count);

// An entry name fit for a one-line message: valid UTF-8, control characters as "?", cut
// after 200 bytes.
std::string printable_name(std::string_view name);

}  // namespace vantorel::unpack
