#pragma once
// Files that readers never see half written: the content goes to a private temporary file in
// the same folder, which then replaces the target in one rename.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.h"
#include "fw/unique_fd.h"

namespace standin {

// Writes `content` to `target` with exactly `mode` (umask not applied). The temporary file is
// removed again when any step fails, and the target is then left as it was.
fw::Status write_file_atomically(const std::filesystem::path& target, std::string_view content,
                                 mode_t mode);

// A unique, not yet used path beside `target` for a temporary file ("<dir>/.<name>.XXXXXX"),
// already created empty with mode 0600 and open as `fd`.
struct TempFile {
  std::filesystem::path path;
  fw::UniqueFd fd;
};
fw::Result<TempFile> create_temp_beside(const std::filesystem::path& target);

// Writes all of `content` to `fd`, going on after interruptions; the error names the cause.
fw::Status write_all(int fd, std::string_view content);

// The system's text for an errno value.
std::string errno_text(int error);

}  // namespace standin
