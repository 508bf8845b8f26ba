// File-system commands on open files: open, create, read, write, seek, fstat, ftruncate, and
// reading a text file line by line.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "fs_internal.h"
#include "fw/base64.h"

namespace fw::fs_detail {
namespace {

// A page may ask for any length; it gets at most this much per read, as a short read.
constexpr std::int64_t kMaxRead = 16 << 20;
// How much is read from the disk at a time. The two limits below end a batch, but they are tested
// before a line is taken, so the last line may pass the byte limit and a very long line is still
// returned whole.
constexpr std::size_t kLineChunk = 64 << 10;
constexpr std::size_t kMaxLinesPerBatch = 1000;
constexpr std::size_t kMaxBatchBytes = 1 << 20;

// Returns the path as the page named it, for messages, and puts the path to open into `real`. Any
// flags but plain O_RDONLY, O_RDWR included, are checked against the write scope.
Result<std::string> checked(State& state, const Call& call, const Args& args, int flags,
                            std::filesystem::path& real) {
  auto shown = FW_TRY(path_arg(args, "path", "baseDir", state.host.directories));
  const auto access = (flags & O_ACCMODE) == O_RDONLY ? PathAccess::Read : PathAccess::Write;
  real = FW_TRY(allowed(call_scope(state, call, access), shown));
  return shown;
}

// Turns the page's options into open(2) flags. None at all means reading; append implies writing.
// For example, write with create gives O_WRONLY | O_CREAT | O_CLOEXEC.
Result<int> open_flags(const Args& args) {
  bool read = false, write = false, append = false, truncate = false, create = false,
       create_new = false;
  const std::pair<const char*, bool*> flags[] = {{"read", &read},     {"write", &write},
                                                 {"append", &append}, {"truncate", &truncate},
                                                 {"create", &create}, {"createNew", &create_new}};
  const auto options = FW_TRY(args.object("options"));
  for (const auto& [name, value] : flags) *value = FW_TRY(options.get_or<bool>(name, false));
  const bool writes = write || append;
  if (!read && !writes) read = true;
  // Refused before any file is touched: a file opened just for reading is neither created nor
  // emptied.
  if ((truncate || create || create_new) && !writes) {
    return fail(args.invalid("options", "create, createNew and truncate need write or append"));
  }
  int mode = read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (append) mode |= O_APPEND;
  if (truncate) mode |= O_TRUNC;
  // createNew wins over create: O_EXCL makes the open fail when the entry already exists.
  if (create_new) {
    mode |= O_CREAT | O_EXCL;
  } else if (create) {
    mode |= O_CREAT;
  }
  // Keeps the descriptor from leaking into programs the process starts.
  return mode | O_CLOEXEC;
}

// Opens the file of the call and registers it with the calling window.
template <class Resource>
Result<json> open_resource(State& state, const Call& call, const Args& args,
                           const std::shared_ptr<Owner>& owner, Result<int> flags) {
  // The flags come in as a Result so that an error from open_flags is passed on here, before the
  // path is looked at.
  const auto open_with = FW_TRY(std::move(flags));
  const auto mode = FW_TRY(mode_option(args, 0666));
  std::filesystem::path real;
  auto shown = FW_TRY(checked(state, call, args, open_with, real));
  // Opens `real`, the path that passed the scope check. A created file never gets setuid or setgid
  // from the page: a mode of 04755 is cut to 0755.
  auto fd = FW_TRY(open_named_file(real, open_with, mode & ~(S_ISUID | S_ISGID), shown));
  auto id = state.add(owner, std::make_shared<Resource>(std::move(fd), std::move(shown)));
  if (!id) return fail("the window that opened the file is gone");
  return json(*id);
}

// Answers the next batch of lines. Bytes read but not yet returned stay in `pending` between
// calls, and `start` marks how far this call has used them. With "a\r\nb" pending, "a" is taken
// and `start` becomes 3; "b" has no newline, so more is read, and at the end of the file it is
// returned as the last line.
Result<json> next_lines(State& state, const Call& call, const Args& args) {
  const auto reader = FW_TRY(resource<LineReader>(state, call, args));
  auto& file = *reader;
  // Held for the whole batch, since calls on the same reader share `pending`, `at_end` and the
  // file position.
  std::lock_guard lock(file.mutex);
  std::vector<std::string> lines;
  std::size_t bytes = 0;
  std::size_t start = 0;
  while (lines.size() < kMaxLinesPerBatch && bytes < kMaxBatchBytes) {
    const auto newline = file.pending.find('\n', start);
    if (newline != std::string::npos) {
      auto line = file.pending.substr(start, newline - start);
      if (line.ends_with('\r')) line.pop_back();
      bytes += line.size();
      lines.push_back(std::move(line));
      start = newline + 1;
      continue;
    }
    // What remains has no newline and is the last line. A file that ends in a newline leaves
    // nothing here, so no empty line is added.
    if (file.at_end) {
      if (start < file.pending.size()) {
        lines.push_back(file.pending.substr(start));
        start = file.pending.size();
      }
      break;
    }
    // Used bytes are dropped just before a read, not after each line, which would shift the buffer
    // every time.
    file.pending.erase(0, start);
    start = 0;
    const auto kept = file.pending.size();
    file.pending.resize(kept + kLineChunk);
    const auto got = ::read(file.fd.get(), file.pending.data() + kept, kLineChunk);
    // Cuts the buffer back to what really arrived; a failed read gives -1, which counts as zero
    // bytes here.
    file.pending.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("read", file.shown));
    }
    if (got == 0) file.at_end = true;
  }
  file.pending.erase(0, start);
  // The end is known only after a read that returns nothing. A short file of exactly 1000 lines
  // thus gives them all with done false, and the next call gives no lines with done true.
  const bool done = file.at_end && file.pending.empty();
  // The finished reader is taken out of the state, so its id must not be used again.
  if (done) state.remove(call.window_label(), FW_TRY(args.get<ResourceId>("rid")).value);
  return json{{"lines", std::move(lines)}, {"done", done}};
}

}  // namespace

std::string bad_rid(std::uint64_t rid) {
  return "invalid resource id " + std::to_string(rid);
}

void add_handle_commands(Commands& commands, const std::shared_ptr<State>& shared) {
  // Opening makes a resource of the calling window: its owner is taken on the main thread, so
  // a window that closes meanwhile is noticed.
  const auto opens = [&commands, shared](const char* name, auto open) {
    commands.add_later(name, [shared, open](Call& call) -> Status {
      if (shared->tie) shared->tie(call.window_label());
      // Taken before the call is moved to the worker below. The empty status returned at the end
      // means the work was handed over; the answer comes from the worker.
      auto owner = shared->owner(call.window_label());
      on_worker(shared, std::move(call),
                [owner, open](State& s, const Call& c) { return open(s, c, Args(c), owner); });
      return {};
    });
  };
  opens("open", [](State& s, const Call& c, const Args& args, const std::shared_ptr<Owner>& owner) {
    return open_resource<OpenFile>(s, c, args, owner, open_flags(args));
  });
  opens("create",
        [](State& s, const Call& c, const Args& args, const std::shared_ptr<Owner>& owner) {
          // The flags are fixed: an existing file is emptied, and the handle can both read and
          // write.
          return open_resource<OpenFile>(s, c, args, owner, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
        });
  opens("read_text_file_lines",
        [](State& s, const Call& c, const Args& args, const std::shared_ptr<Owner>& owner) {
          return open_resource<LineReader>(s, c, args, owner, O_RDONLY | O_CLOEXEC);
        });

  const auto on_file = [&commands, shared](const char* name, auto body) {
    commands.add(name, Thread::Worker, [shared, body](const Call& call) -> Result<json> {
      const Args args(call);
      return body(*shared, call, args);
    });
  };
  add_worker_command(commands, shared, "read", [](State& state, const Call& call) -> Result<Reply> {
    const Args args(call);
    const auto file = FW_TRY(resource<OpenFile>(state, call, args));
    const auto length = FW_TRY(args.get<std::int64_t>("len"));
    if (length < 0) return fail(args.invalid("len", "negative"));
    // A request for 100 MiB gets a buffer of 16 MiB, so the page has to read on until it has
    // enough.
    std::string buffer(static_cast<std::size_t>(std::min(length, kMaxRead)), '\0');
    // Reads, writes and seeks on one handle share its file position, so each holds the lock while
    // it uses the descriptor.
    std::lock_guard lock(file->mutex);
    ssize_t got;
    do {
      got = ::read(file->fd.get(), buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return fail(os_error("read", file->shown));
    // May be shorter than asked for; with a length above zero, an empty result means the end of
    // the file.
    buffer.resize(static_cast<std::size_t>(got));
    if (call.takes_bytes()) return Reply(CallBytes(std::move(buffer)));
    return json{{"base64", base64_encode(buffer)}};
  });
  on_file("write", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(resource<OpenFile>(state, call, args));
    // Bytes sent as the body of the call are written from there; otherwise they come as base64 in
    // `data`, decoded before the lock is taken. Both ways answer a byte count.
    if (auto* body = call.body()) {
      std::lock_guard lock(file->mutex);
      return json(FW_TRY(write_body(*body, file->fd.get(), file->shown)));
    }
    const auto data = FW_TRY(bytes_arg(args, "data"));
    std::lock_guard lock(file->mutex);
    FW_TRY(write_all(file->fd.get(), data, file->shown));
    return json(data.size());
  });
  on_file("seek", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(resource<OpenFile>(state, call, args));
    const auto offset = FW_TRY(args.get_or<std::int64_t>("offset", 0));
    const auto from = FW_TRY(args.get_or<std::int64_t>("whence", 0));
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Must precede the lookup, as the number indexes kWhence. An offset may be negative: -10 with
    // whence 2 in a file of 100 bytes moves to 90.
    if (from < 0 || from > 2) return fail(args.invalid("whence", "not 0, 1 or 2"));
    std::lock_guard lock(file->mutex);
    const auto position = ::lseek(file->fd.get(), static_cast<off_t>(offset), kWhence[from]);
    if (position < 0) return fail(os_error("seek in", file->shown));
    return json(static_cast<std::int64_t>(position));
  });
  on_file("fstat", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(resource<OpenFile>(state, call, args));
    return file_info(file->fd.get(), "", true, file->shown);
  });
  on_file("ftruncate", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(resource<OpenFile>(state, call, args));
    // Without `len` the file is emptied. A length beyond the end extends it with zero bytes, and
    // the file position stays where it was.
    const auto size = FW_TRY(args.get_or<std::int64_t>("len", 0));
    if (size < 0) return fail(args.invalid("len", "negative"));
    std::lock_guard lock(file->mutex);
    if (::ftruncate(file->fd.get(), static_cast<off_t>(size)) != 0) {
      return fail(os_error("truncate", file->shown));
    }
    return json();
  });
  on_file("read_text_file_lines_next", next_lines);
}

}  // namespace fw::fs_detail
