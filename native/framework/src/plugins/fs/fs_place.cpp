// Putting an entry under a name without ever replacing what has that name: the kernel's
// no-replace rename where the file system has it, a hard link where it has none, and a copy
// into the target's folder across file systems. A name another writer takes meanwhile is never
// overwritten, and an interruption at any point leaves no file under the final name that was
// not whole.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "../../random_hex.h"
#include "fs_internal.h"
#include "fw/log.h"

namespace fw::fs_detail {
namespace {

namespace stdfs = std::filesystem;

// A hidden name in the target's folder nobody can guess, never longer than a short final name
// needs: ".vtl-" and twelve hex digits.
std::string private_name() {
  return ".vtl-" + random_hex(6);
}

// An entry of any kind (a link whose target is gone too) stands at `path`.
bool entry_exists(const stdfs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Links the open file `fd` into the file system as `to`, failing with EEXIST when the name is
// taken. An O_TMPFILE file has no name to link from but its entry in /proc.
int link_open_file(int fd, const stdfs::path& to) {
  const auto own = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  return 0;
}

}  // namespace

Result<bool> place_within(const stdfs::path& from, const stdfs::path& to,
                          const std::string& shown) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) return fail(os_error("rename", shown));
  // A file system without the no-replace rename: a second name for the file, then the first
  // one goes. A link never replaces either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const int cause = errno;
      (void)::unlink(to.c_str());  // the same file under the new name: nothing is lost
      return fail(os_error("rename", shown, cause));
    }
    return true;
  }
  if (errno == EEXIST) return false;
  // No hard links either (FAT on a memory stick): the name is made ours exclusively, then the
  // entry renamed onto it. Only an interruption between the two steps leaves an empty file.
  const int link_error = errno;
  if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EMLINK) {
    return fail(os_error("rename", shown, link_error));
  }
  UniqueFd held(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!held) {
    if (errno == EEXIST) return false;
    return fail(os_error("rename", shown));
  }
  held.reset();
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int cause = errno;
    (void)::unlink(to.c_str());
    return fail(os_error("rename", shown, cause));
  }
  return true;
}

Result<bool> place_copy(const stdfs::path& from, const stdfs::path& to,
                        const std::string& shown_from, const std::string& shown, bool nameless) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in) return fail(os_error("rename", shown));
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) return fail(os_error("rename", shown));
  if (!S_ISREG(source.st_mode)) {
    // A folder or anything else is not copied between file systems.
    return fail(os_error("rename", shown, EXDEV));
  }
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  // Taken already: no need to copy at all.
  if (entry_exists(to)) return false;
  const mode_t mode = source.st_mode & 0777;
  const auto folder = to.parent_path();

  // A file without a name until it is whole: an interruption leaves nothing behind.
  if (nameless) {
    UniqueFd out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (out) {
      FW_TRY(copy_bytes(in.get(), out.get(), shown_from, shown));
      if (::fsync(out.get()) != 0) return fail(os_error("write", shown));
      const int linked = link_open_file(out.get(), to);
      if (linked == EEXIST) return false;
      if (linked == 0) return true;
      // Some file systems make such files but cannot give them a name: copy again below.
      if (::lseek(in.get(), 0, SEEK_SET) != 0) return fail(os_error("read", shown_from));
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return fail(os_error("write", shown));
    }
  }

  // Else under a private name beside the target, then renamed onto it without replacing.
  const auto partial = folder / private_name();
  UniqueFd out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!out) return fail(os_error("write", shown));
  const auto placed = [&]() -> Result<bool> {
    FW_TRY(copy_bytes(in.get(), out.get(), shown_from, shown));
    if (::fsync(out.get()) != 0 || out.close() != 0) return fail(os_error("write", shown));
    return place_within(partial, to, shown);
  }();
  if (!placed || !*placed) (void)::unlink(partial.c_str());
  return placed;
}

Result<bool> rename_no_replace(const stdfs::path& from, const stdfs::path& to,
                               const std::string& shown_from, const std::string& shown_to) {
  const std::string shown = shown_from + " to " + shown_to;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EXDEV) return place_within(from, to, shown);
  auto copied = place_copy(from, to, shown_from, shown, true);
  if (!copied || !*copied) return copied;
  // The result is whole under its name; the source is only a leftover from here on, and a
  // failure to remove it must not make the caller try another name.
  if (::unlink(from.c_str()) != 0) {
    log::warn("fw::fs", "a file moved to another file system stays at its old place as well: " +
                            std::string(std::strerror(errno)));
  }
  return true;
}

}  // namespace fw::fs_detail
