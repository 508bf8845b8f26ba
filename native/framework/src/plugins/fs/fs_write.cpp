// Whole-file writes: the content goes to a temporary file beside the target and takes the
// target's name only once it is complete, so nobody ever sees the file half written and a
// transfer that fails midway leaves the old content as it was. Appending writes in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "../../random_hex.h"
#include "fs_internal.h"

namespace fw::fs_detail {
namespace {

constexpr std::size_t kChunk = 1 << 20;

// A file of ours beside the target, never an existing one.
Result<std::pair<UniqueFd, std::filesystem::path>> temporary_beside(
    const std::filesystem::path& real, const std::string& shown) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto path = real.parent_path() / (".fw-write-" + random_hex(8));
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd) return std::pair{std::move(fd), std::move(path)};
    if (errno != EEXIST) break;
  }
  return fail(os_error("open", shown));
}

}  // namespace

PendingWrite::~PendingWrite() {
  if (finished) return;
  // An unfinished write leaves nothing behind: not its own file, and not a name it took.
  if (!temporary.empty()) ::unlink(temporary.c_str());
  struct stat now {};
  if (created && ::lstat(real.c_str(), &now) == 0 && now.st_dev == target.st_dev &&
      now.st_ino == target.st_ino) {
    ::unlink(real.c_str());
  }
}

Result<std::shared_ptr<PendingWrite>> begin_write(const std::filesystem::path& real,
                                                  const std::string& shown,
                                                  const WriteOptions& options) {
  auto write = std::make_shared<PendingWrite>();
  write->real = real;
  write->shown = shown;
  const mode_t mode = options.mode & ~(S_ISUID | S_ISGID);
  struct stat before {};
  const bool exists = ::stat(real.c_str(), &before) == 0;
  if (options.append) {
    int flags = O_WRONLY | O_APPEND;
    if (options.create_new) {
      flags |= O_CREAT | O_EXCL;
    } else if (options.create) {
      flags |= O_CREAT;
    }
    write->out = FW_TRY(open_named_file(real, flags, mode, shown));
    return write;
  }
  // The target is opened as a direct write would open it: that takes a new name (O_EXCL) and
  // gives the usual refusals (a folder, a file the user may not write, a missing file with
  // `create` off) before a byte of the body is read. Nothing is emptied: the new content
  // replaces the old by rename once it is complete.
  int flags = O_WRONLY;
  if (options.create_new || (options.create && !exists)) flags |= O_CREAT | O_EXCL;
  const auto opened = FW_TRY(open_named_file(real, flags, mode, shown));
  write->created = (flags & O_CREAT) != 0;
  if (::fstat(opened.get(), &write->target) != 0) return fail(os_error("open", shown));
  auto [fd, path] = FW_TRY(temporary_beside(real, shown));
  write->out = std::move(fd);
  write->temporary = std::move(path);
  return write;
}

Status add_to_write(PendingWrite& write, CallBody& source) {
  FW_TRY(write_body(source, write.out.get(), write.shown));
  return {};
}

Status finish_write(PendingWrite& write) {
  if (write.temporary.empty()) {
    write.finished = true;
    return {};
  }
  const auto& shown = write.shown;
  const auto& info = write.target;
  const int fd = write.out.get();
  // The new content keeps what the target's own file had: its permission bits (never set-id
  // ones) and, where we may give them, its owner and group.
  if (::fchmod(fd, info.st_mode & 0777) != 0) return fail(os_error("write", shown));
  if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, info.st_uid, info.st_gid);
  }
  // Content that replaces a file must be on the disk before the old one goes.
  if (!write.created && ::fdatasync(fd) != 0) return fail(os_error("write", shown));
  if (const int error = write.out.close(); error != 0) return fail(os_error("write", shown, error));
  if (::rename(write.temporary.c_str(), write.real.c_str()) != 0) {
    return fail(os_error("write", shown));
  }
  write.finished = true;
  return {};
}

Result<std::uint64_t> write_body(CallBody& source, int fd, const std::string& shown) {
  std::string buffer(kChunk, '\0');
  std::uint64_t written = 0;
  for (;;) {
    auto got = source.read(buffer);
    if (!got) return fail("failed to write " + shown + ": " + got.error());
    if (*got == 0) return written;
    FW_TRY(write_all(fd, std::string_view(buffer).substr(0, *got), shown));
    written += *got;
  }
}

Result<WriteOptions> write_options(const Args& args) {
  const auto options = FW_TRY(args.object("options"));
  WriteOptions read;
  read.append = FW_TRY(options.get_or<bool>("append", false));
  read.create = FW_TRY(options.get_or<bool>("create", true));
  read.create_new = FW_TRY(options.get_or<bool>("createNew", false));
  read.mode = FW_TRY(mode_option(args, 0666));
  return read;
}

Status write_whole_file(const std::filesystem::path& real, const std::string& shown,
                        const WriteOptions& options, CallBody& source) {
  const auto write = FW_TRY(begin_write(real, shown, options));
  FW_TRY(add_to_write(*write, source));
  return finish_write(*write);
}

Result<std::size_t> BytesBody::read(std::span<char> into) {
  const auto count = std::min(into.size(), bytes_.size() - done_);
  std::memcpy(into.data(), bytes_.data() + done_, count);
  done_ += count;
  return count;
}

}  // namespace fw::fs_detail
