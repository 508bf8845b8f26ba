#pragma once
// Folder work for the archive unpacker, all relative to open folder descriptors and never
// through a symbolic link, so nothing an archive plants can redirect a write.
#include <expected>
#include <string>

#include "fw/unique_fd.h"

namespace vantorel::unpack {

// The folder `name` inside `parent`, opened without following a link. With `create`, a
// missing folder is made (mode 0755). Fails with the errno: ELOOP or ENOTDIR when something
// other than a folder stands there.
std::expected<fw::UniqueFd, int> open_folder(int parent, const std::string& name, bool create);

// Removes `name` inside `parent` with everything below it, without following links and
// however deep it goes (one descriptor at a time). Folders without write permission are
// opened up first. Fails with the errno of the first step that could not be done.
std::expected<void, int> remove_tree(int parent, const std::string& name);

// 16 hex digits from the system's random source, for private staging names.
std::string random_suffix();

}  // namespace vantorel::unpack
