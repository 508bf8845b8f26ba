// File-system commands on open files: open, create, read, write, seek, fstat, ftruncate, and
// reading a text file line by line.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "fs_internal.h"

namespace fw::fs_detail {
namespace {

// A page may ask for any length; it gets at most this much per read, as a short read.
constexpr std::int64_t kMaxRead = 16 << 20;
constexpr std::size_t kLineChunk = 64 << 10;
constexpr std::size_t kMaxLinesPerBatch = 1000;
constexpr std::size_t kMaxBatchBytes = 1 << 20;

std::string bad_rid(std::uint64_t rid) {
  return "invalid resource id " + std::to_string(rid);
}

template <class Resource>
Result<std::shared_ptr<Resource>> resource(State& state, const Call& call, const Args& args) {
  auto rid = args.rid();
  if (!rid) return fail(std::move(rid.error()));
  auto found = state.find(call.window_label(), *rid);
  if (!found || !std::holds_alternative<std::shared_ptr<Resource>>(*found)) {
    return fail(bad_rid(*rid));
  }
  return std::get<std::shared_ptr<Resource>>(*found);
}

Result<std::string> checked(State& state, const Call& call, const Args& args,
                            std::filesystem::path& real) {
  auto shown = args.path("path", "baseDir", state.host.directories);
  if (!shown) return shown;
  auto target = allowed(call_scope(call.scope(), state.variables), *shown);
  if (!target) return fail(std::move(target.error()));
  real = std::move(*target);
  return shown;
}

Result<int> open_flags(const Args& args) {
  bool read = false, write = false, append = false, truncate = false, create = false,
       create_new = false;
  const std::pair<const char*, bool*> flags[] = {{"read", &read},     {"write", &write},
                                                 {"append", &append}, {"truncate", &truncate},
                                                 {"create", &create}, {"createNew", &create_new}};
  for (const auto& [name, value] : flags) {
    auto given = args.flag(name, false);
    if (!given) return fail(std::move(given.error()));
    *value = *given;
  }
  const bool writes = write || append;
  if (!read && !writes) read = true;
  if ((truncate || create || create_new) && !writes) {
    return fail(args.invalid("options", "create, createNew and truncate need write or append"));
  }
  int mode = read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (append) mode |= O_APPEND;
  if (truncate) mode |= O_TRUNC;
  if (create_new) {
    mode |= O_CREAT | O_EXCL;
  } else if (create) {
    mode |= O_CREAT;
  }
  return mode | O_CLOEXEC;
}

Result<mode_t> file_mode(const Args& args) {
  auto mode = args.option_integer("mode");
  if (!mode) return fail(std::move(mode.error()));
  if (!*mode) return 0666;
  if (**mode < 0 || **mode > 07777) return fail(args.invalid("mode", "not a file mode"));
  return static_cast<mode_t>(**mode);
}

// Opens the file of the call and registers it with the calling window.
template <class Resource>
Result<json> open_resource(State& state, const Call& call, const Args& args,
                           const std::shared_ptr<Owner>& owner, Result<int> flags) {
  if (!flags) return fail(std::move(flags.error()));
  auto mode = file_mode(args);
  if (!mode) return fail(std::move(mode.error()));
  std::filesystem::path real;
  auto shown = checked(state, call, args, real);
  if (!shown) return fail(std::move(shown.error()));
  UniqueFd fd(::open(real.c_str(), *flags, *mode));
  if (!fd) return fail(os_error("open", *shown));
  auto id = state.add(owner, std::make_shared<Resource>(std::move(fd), std::move(*shown)));
  if (!id) return fail("the window that opened the file is gone");
  return json(*id);
}

Result<json> next_lines(State& state, const Call& call, const Args& args) {
  auto reader = resource<LineReader>(state, call, args);
  if (!reader) return fail(std::move(reader.error()));
  auto& file = **reader;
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
    if (file.at_end) {
      if (start < file.pending.size()) {
        lines.push_back(file.pending.substr(start));
        start = file.pending.size();
      }
      break;
    }
    file.pending.erase(0, start);
    start = 0;
    const auto kept = file.pending.size();
    file.pending.resize(kept + kLineChunk);
    const auto got = ::read(file.fd.get(), file.pending.data() + kept, kLineChunk);
    file.pending.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("read", file.shown));
    }
    if (got == 0) file.at_end = true;
  }
  file.pending.erase(0, start);
  const bool done = file.at_end && file.pending.empty();
  if (done) state.remove(call.window_label(), *args.rid());
  return json{{"lines", std::move(lines)}, {"done", done}};
}

using HandleBody = std::function<Result<json>(State&, const Call&, const Args&)>;

const std::map<std::string_view, HandleBody>& handle_commands() {
  static const std::map<std::string_view, HandleBody> commands{
      {"read",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = resource<OpenFile>(state, call, args);
         if (!file) return fail(std::move(file.error()));
         auto length = args.integer("len");
         if (!length) return fail(std::move(length.error()));
         if (!*length || **length < 0) return fail(args.invalid("len", "missing or negative"));
         std::string buffer(static_cast<std::size_t>(std::min(**length, kMaxRead)), '\0');
         std::lock_guard lock((*file)->mutex);
         ssize_t got;
         do {
           got = ::read((*file)->fd.get(), buffer.data(), buffer.size());
         } while (got < 0 && errno == EINTR);
         if (got < 0) return fail(os_error("read", (*file)->shown));
         buffer.resize(static_cast<std::size_t>(got));
         return json{{"base64", base64_encode(buffer)}};
       }},
      {"write",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = resource<OpenFile>(state, call, args);
         if (!file) return fail(std::move(file.error()));
         auto data = args.bytes("data");
         if (!data) return fail(std::move(data.error()));
         std::lock_guard lock((*file)->mutex);
         if (auto written = write_all((*file)->fd.get(), *data, (*file)->shown); !written) {
           return fail(std::move(written.error()));
         }
         return json(data->size());
       }},
      {"seek",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = resource<OpenFile>(state, call, args);
         if (!file) return fail(std::move(file.error()));
         auto offset = args.integer("offset");
         if (!offset) return fail(std::move(offset.error()));
         auto whence = args.integer("whence");
         if (!whence) return fail(std::move(whence.error()));
         static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
         const auto from = whence->value_or(0);
         if (from < 0 || from > 2) return fail(args.invalid("whence", "not 0, 1 or 2"));
         std::lock_guard lock((*file)->mutex);
         const auto position =
             ::lseek((*file)->fd.get(), static_cast<off_t>(offset->value_or(0)), kWhence[from]);
         if (position < 0) return fail(os_error("seek in", (*file)->shown));
         return json(static_cast<std::int64_t>(position));
       }},
      {"fstat",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = resource<OpenFile>(state, call, args);
         if (!file) return fail(std::move(file.error()));
         return file_info((*file)->fd.get(), "", true, (*file)->shown);
       }},
      {"ftruncate",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = resource<OpenFile>(state, call, args);
         if (!file) return fail(std::move(file.error()));
         auto length = args.integer("len");
         if (!length) return fail(std::move(length.error()));
         const auto size = length->value_or(0);
         if (size < 0) return fail(args.invalid("len", "negative"));
         std::lock_guard lock((*file)->mutex);
         if (::ftruncate((*file)->fd.get(), static_cast<off_t>(size)) != 0) {
           return fail(os_error("truncate", (*file)->shown));
         }
         return json();
       }},
      {"read_text_file_lines_next", next_lines},
  };
  return commands;
}

}  // namespace

bool run_handle_command(const std::shared_ptr<State>& state, std::string_view command, Call& call) {
  if (command == "open" || command == "create" || command == "read_text_file_lines") {
    const std::string name(command);
    // Taken now, on the main thread, so a window that closes meanwhile is noticed.
    auto owner = state->owner(call.window_label());
    on_worker(state, std::move(call), [owner, name](State& s, const Call& c) -> Result<json> {
      const Args args(name, c.args());
      if (name == "open") return open_resource<OpenFile>(s, c, args, owner, open_flags(args));
      if (name == "create") {
        return open_resource<OpenFile>(s, c, args, owner, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
      }
      return open_resource<LineReader>(s, c, args, owner, O_RDONLY | O_CLOEXEC);
    });
    return true;
  }
  const auto& commands = handle_commands();
  const auto found = commands.find(command);
  if (found == commands.end()) return false;
  on_worker(state, std::move(call),
            [body = found->second, name = std::string(command)](State& s, const Call& c) {
              return body(s, c, Args(name, c.args()));
            });
  return true;
}

}  // namespace fw::fs_detail
