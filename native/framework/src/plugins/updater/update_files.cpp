/*
 * Provides the low-level file steps for update records, built on POSIX calls so that interrupted
 * calls, short transfers and links are handled explicitly. Replacing a file goes through write_all
 * into a temporary file, then a sync, then a rename. Reading checks type and size on the open
 * descriptor before allocating.
 */
#include "update_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fw/unique_fd.h"

namespace fw::update_detail {

namespace fs = std::filesystem;

std::string errno_text(int error) {
  return std::strerror(error);
}

bool entry_exists(const fs::path& path) {
  // symlink_status looks at the link itself, not its target. A lookup that fails with an error
  // counts as absent.
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data; the loop continues with the rest.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Status write_file_atomically(const fs::path& target, std::string_view content) {
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  const auto temporary = target.parent_path() / (target.filename().string() + ".tmp");
  UniqueFd fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return fail(fmt::format("cannot write {}: {}", temporary.string(), errno_text(errno)));
  // The sync comes before the rename, so the new name cannot reach the disk ahead of its content.
  if (!write_all(fd.get(), content) || ::fsync(fd.get()) != 0) {
    // Saved first, as unlink may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", temporary.string(), errno_text(error)));
  }
  fd.reset();
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", target.string(), errno_text(error)));
  }
  return {};
}

Result<std::string> read_small_file(const fs::path& path, std::size_t limit) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the type check below then refuses.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return fail(fmt::format("cannot read {}: {}", path.string(), errno_text(errno)));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail(fmt::format("cannot read {}: not a regular file", path.string()));
  }
  if (static_cast<std::size_t>(info.st_size) > limit) {
    return fail(fmt::format("cannot read {}: larger than {} bytes", path.string(), limit));
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const auto got = ::read(fd.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // If the file has shrunk since fstat, the text is cut to what was read.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

}  // namespace fw::update_detail
