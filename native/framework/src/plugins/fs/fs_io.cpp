// Low-level file I/O of the file-system plugin: whole reads and writes, error texts, metadata.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs_internal.h"

namespace fw::fs_detail {
namespace {

// Largest piece moved by one read or write: 1 << 20 is 1048576 bytes, so copying a large file
// needs one buffer of 1 MiB, not the file's size.
constexpr std::size_t kChunk = 1 << 20;

// Whole milliseconds since the epoch, finer parts dropped: 5 s and 1999999 ns give 5001.
// Nanoseconds count forward before the epoch too, so -1 s and 500000000 ns give -500.
json timestamp(const struct statx_timestamp& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

}  // namespace

// The shift turns bytes into whole MiB, so 256 << 20 reads as "256 MiB"; a limit between two steps
// would be shown rounded down.
std::string too_large(std::string_view path, std::uint64_t limit) {
  return "failed to read " + std::string(path) + ": the file is larger than " +
         std::to_string(limit >> 20) + " MiB";
}

// The number goes with the words in the form the process runner uses: pages tell a full disk
// from a folder they may not write by it, whatever language the words are in.
std::string os_error(std::string_view action, std::string_view path, int error) {
  return "failed to " + std::string(action) + " " + std::string(path) + ": " +
         std::strerror(error) + " (os error " + std::to_string(error) + ")";
}

std::string os_error(std::string_view action, std::string_view path) {
  // errno is read only here, so a caller must not run anything that can change it between the
  // failed call and this one.
  return os_error(action, path, errno);
}

Status write_all(int fd, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("write", path));
    }
    // A short write is not an error: the next round starts at the first byte not taken. After a
    // failure, the bytes written so far stay in the file.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Status copy_bytes(int from, int to, std::string_view shown_from, std::string_view shown_to) {
  std::string chunk(kChunk, '\0');
  for (;;) {
    const auto got = ::read(from, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("read", shown_from));
    }
    if (got == 0) return {};
    // Only the first `got` bytes are fresh; the rest of the buffer may still hold the previous
    // round's data.
    FW_TRY(
        write_all(to, std::string_view(chunk).substr(0, static_cast<std::size_t>(got)), shown_to));
  }
}

Result<UniqueFd> open_named_file(const std::filesystem::path& real, int flags, mode_t mode,
                                 std::string_view shown) {
  // A FIFO or a device would hold the worker in open() or read() for as long as it likes.
  UniqueFd fd(::open(real.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd) return fail(os_error("open", shown));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(os_error("open", shown));
  // The type comes from the open descriptor, not from the path, so it describes the very file
  // handed back even if the name has since changed hands.
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return fail("failed to open " + std::string(shown) + ": not a regular file");
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
  // What a page writes never runs with another user's or group's rights.
  if ((flags & O_ACCMODE) != O_RDONLY && (info.st_mode & (S_ISUID | S_ISGID)) != 0 &&
      ::fchmod(fd.get(), info.st_mode & 01777) != 0) {
    // Without the cleared bits the file is not handed out. The mask keeps the sticky and
    // permission bits: 04755 becomes 0755.
    return fail(os_error("open", shown));
  }
  return fd;
}

Result<std::string> read_all(int fd, std::string_view path) {
  std::string out;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // Refuses early, before any memory is reserved. The reported size may be zero or outdated, so
    // the loop below counts what really arrives.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxWholeRead)
      return fail(too_large(path, kMaxWholeRead));
    out.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::string chunk(kChunk, '\0');
  for (;;) {
    const auto got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("read", path));
    }
    if (got == 0) break;
    // `out` never exceeds the limit, so the subtraction cannot wrap; a file of exactly the limit
    // still passes.
    if (static_cast<std::size_t>(got) > kMaxWholeRead - out.size())
      return fail(too_large(path, kMaxWholeRead));
    out.append(chunk, 0, static_cast<std::size_t>(got));
  }
  return out;
}

Result<json> file_info(int dir_fd, const char* path, bool follow, std::string_view shown) {
  struct statx info {};
  int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  // An empty path makes statx describe `dir_fd` itself, which serves an already open file.
  if (*path == '\0') flags |= AT_EMPTY_PATH;
  if (::statx(dir_fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return fail(os_error("get the metadata of", shown));
  }
  const auto mode = info.stx_mode;
  // `birthtime` is null where the file system reports none. `readonly` means nobody has a write
  // bit (0444, not 0644), whatever the caller may do. `mode` keeps the file type bits: a regular
  // 0644 file gives 0100644.
  return json{
      {"isFile", S_ISREG(mode)},
      {"isDirectory", S_ISDIR(mode)},
      {"isSymlink", S_ISLNK(mode)},
      {"size", info.stx_size},
      {"mtime", timestamp(info.stx_mtime)},
      {"atime", timestamp(info.stx_atime)},
      {"birthtime", (info.stx_mask & STATX_BTIME) != 0 ? timestamp(info.stx_btime) : json()},
      {"readonly", (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0},
      {"mode", mode},
      {"uid", info.stx_uid},
      {"gid", info.stx_gid},
      {"dev", makedev(info.stx_dev_major, info.stx_dev_minor)},
      {"ino", info.stx_ino},
      {"nlink", info.stx_nlink},
      {"rdev", makedev(info.stx_rdev_major, info.stx_rdev_minor)},
      {"blksize", info.stx_blksize},
      {"blocks", info.stx_blocks},
  };
}

}  // namespace fw::fs_detail
