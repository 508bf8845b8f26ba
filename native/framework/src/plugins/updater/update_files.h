#pragma once
// Small file steps the updater's parts share: whole writes, atomic replacement of a small
// record file.
#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw::update_detail {

std::string errno_text(int error);
// Whether anything stands at `path`, a dangling link included.
bool entry_exists(const std::filesystem::path& path);
bool write_all(int fd, std::string_view data);
// Writes `content` to a temporary file beside `target` (mode 0600), then renames it over
// `target`: a reader sees the old record or the new one, never a part.
Status write_file_atomically(const std::filesystem::path& target, std::string_view content);
// The whole of a small regular file, read without following a link at its name.
Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace fw::update_detail
