/*
 * Replaces a file in one step by filling a temporary file beside it and renaming that over the
 * target. The order is fixed: content, mode, flush to disk, close, rename, so the target's name
 * never leads to unfinished content. A failure on the way goes through one lambda that drops the
 * temporary file.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace standin {

fw::Result<TempFile> create_temp_beside(const std::filesystem::path& target) {
  // A bare name has no parent: "a.txt" gives "./.a.txt.XXXXXX". Staying in the target's folder
  // matters because a rename cannot cross file systems.
  const auto folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // O_EXCL inside g_mkstemp_full: the name is ours alone even in a folder others can write.
  fw::UniqueFd fd(g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0600));
  if (!fd) {
    return fw::fail("cannot create a temporary file in " + folder.string() + ": " +
                    errno_text(errno));
  }
  return TempFile{name, std::move(fd)};
}

fw::Status write_file_atomically(const std::filesystem::path& target, std::string_view content,
                                 mode_t mode) {
  auto temp = create_temp_beside(target);
  if (!temp) return fw::fail(temp.error());
  // The cause is read before the lambda runs, so closing and unlinking cannot change it.
  auto fail = [&](std::string cause) -> fw::Status {
    temp->fd.reset();
    ::unlink(temp->path.c_str());
    return fw::fail("cannot write " + target.string() + ": " + cause);
  };
  if (auto written = write_all(temp->fd.get(), content); !written) return fail(written.error());
  if (::fchmod(temp->fd.get(), mode) != 0) return fail(errno_text(errno));
  // Flushed before the rename, so that a crash cannot leave the new name on content that never
  // reached the disk.
  if (::fsync(temp->fd.get()) != 0) return fail(errno_text(errno));
  // Closing can still report a failed write, so it is checked while the old target is in place.
  if (const int error = temp->fd.close(); error != 0) return fail(errno_text(error));
  if (::rename(temp->path.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
  return {};
}

std::string errno_text(int error) {
  return std::strerror(error);
}

fw::Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fw::fail(errno_text(errno));
    }
    // A write may take only part: of 10 bytes with 4 written, the next round sends the remaining
    // 6.
    content.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace standin
