#pragma once
// The list of paths a file-manager action hands over with a menu link: read only from the
// private hand-over folder, where the action writes it, so a link from anywhere else cannot make
// the program read (and pass to a tool) a file of the link's choosing.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fw/folders.h"
#include "fw/result.h"

namespace vantorel {

inline constexpr std::size_t kMaxHandOverListBytes = 16u << 20;

// The window that works on handed-over files: the tray page reads the list and routes its paths
// to the tool window, so that window is the one the user's choice opens them to.
inline constexpr std::string_view kHandOverWindow = "app";

// The paths of a list: one per line feed, empty lines skipped, nothing trimmed (as the pages
// read it).
std::vector<std::string> listed_paths(std::string_view text);

// "<cache>/<identifier>/hand-over", where the file-manager actions write their lists.
std::filesystem::path hand_over_folder(const fw::Folders& folders);

// The text of the list file `path`, which must be an absolute path naming a regular file of
// the current user directly inside `folder` (itself a real folder of the user, not a link),
// at most kMaxHandOverListBytes long. A leading byte-order mark is dropped; bytes that are not
// UTF-8 become U+FFFD; line ends are kept as they are.
fw::Result<std::string> read_list_file(const std::filesystem::path& folder, std::string_view path);

}  // namespace vantorel
