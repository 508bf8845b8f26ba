// File-system commands that name their files by path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <system_error>

#include "fs_internal.h"
#include "fw/base64.h"

namespace fw::fs_detail {
namespace {

namespace stdfs = std::filesystem;

struct Checked {
  std::string shown;  // as the page named it: what errors and refusals show
  stdfs::path real;   // where the operation acts
};

// The path argument `name` of the call, placed below its base directory and checked against
// the scope. `entry`: the command acts on the entry itself, not on where a link leads.
Result<Checked> checked_path(State& state, const Call& call, const Args& args, bool entry,
                             PathAccess access, const char* name = "path",
                             const char* base = "baseDir") {
  auto shown = FW_TRY(path_arg(args, name, base, state.host.directories));
  const auto scope = call_scope(state, call, access);
  auto real = FW_TRY(entry ? allowed_entry(scope, shown) : allowed(scope, shown));
  return Checked{std::move(shown), std::move(real)};
}

Result<UniqueFd> open_for_reading(const Checked& file) {
  return open_named_file(file.real, O_RDONLY, 0, file.shown);
}

Result<std::string> read_whole(State& state, const Call& call, const Args& args) {
  const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Read));
  const auto fd = FW_TRY(open_for_reading(file));
  return read_all(fd.get(), file.shown);
}

// A whole file as raw bytes, sent from the open file as the page takes them.
Result<Reply> read_as_bytes(State& state, const Call& call, const Args& args) {
  const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Read));
  auto fd = FW_TRY(open_for_reading(file));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(os_error("read", file.shown));
  if (S_ISDIR(info.st_mode)) return fail(os_error("read", file.shown, EISDIR));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxBytesRead) return fail(too_large(file.shown, kMaxBytesRead));
  return Reply(CallBytes(std::make_shared<FileSpan>(std::move(fd), 0, size)));
}

// write_file: the bytes are the body of a binary-path call, else the `data` argument. A file
// sent in parts begins with the path and `more`, which answers the id of the unfinished write;
// each further part names that id, and the part without `more` finishes the write.
Result<json> write_file(State& state, const Call& call, const Args& args,
                        const std::shared_ptr<Owner>& owner) {
  std::optional<std::string> data;
  std::optional<BytesBody> held;
  CallBody* source = call.body();
  if (!source) {
    data = FW_TRY(bytes_arg(args, "data"));
    source = &held.emplace(*data);
  }
  const auto more = FW_TRY(args.get_or<bool>("more", false));
  if (args.present("rid")) {
    const auto rid = FW_TRY(args.get<ResourceId>("rid")).value;
    const auto write = FW_TRY(resource<PendingWrite>(state, call, args));
    Status added;
    {
      std::lock_guard lock(write->mutex);
      added = add_to_write(*write, *source);
      if (added && !more) added = finish_write(*write);
    }
    // Finished or failed, the write is over.
    if (!added || !more) state.remove(call.window_label(), rid);
    FW_TRY(std::move(added));
    return json();
  }
  const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Write));
  const auto write = FW_TRY(begin_write(file.real, file.shown, FW_TRY(write_options(args))));
  FW_TRY(add_to_write(*write, *source));
  if (!more) {
    FW_TRY(finish_write(*write));
    return json();
  }
  const auto id = state.add(owner, write);
  if (!id) return fail("the window that began the write is gone");
  return json(*id);
}

Status make_directories(const stdfs::path& path, mode_t mode, const std::string& shown) {
  stdfs::path current;
  for (const auto& part : path) {
    current /= part;
    if (::mkdir(current.c_str(), mode) == 0) continue;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(current.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) continue;
      return fail(os_error("create the directory", shown, ENOTDIR));
    }
    return fail(os_error("create the directory", shown, error));
  }
  return {};
}

Result<json> copy(const Checked& from, const Checked& to) {
  auto in = open_for_reading(from);
  if (!in) return fail(std::move(in.error()));
  struct stat source {};
  if (::fstat(in->get(), &source) != 0) return fail(os_error("read", from.shown));
  if (!S_ISREG(source.st_mode)) {
    return fail("failed to copy " + from.shown + ": not a regular file");
  }
  struct stat target {};
  if (::stat(to.real.c_str(), &target) == 0 && target.st_dev == source.st_dev &&
      target.st_ino == source.st_ino) {
    // Opening the target would empty the source before a byte is read.
    return fail("failed to copy " + from.shown + " to " + to.shown + ": it is the same file");
  }
  const auto out = FW_TRY(
      open_named_file(to.real, O_WRONLY | O_CREAT | O_TRUNC, source.st_mode & 0777, to.shown));
  FW_TRY(copy_bytes(in->get(), out.get(), from.shown, to.shown));
  return json();
}

Result<json> list_directory(const Checked& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.real.c_str()), ::closedir);
  if (!dir) return fail(os_error("read the directory", folder.shown));
  std::vector<json> entries;
  errno = 0;
  while (const auto* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode) && !S_ISREG(info.st_mode)) {
          type = DT_UNKNOWN;
        }
      }
    }
    entries.push_back({{"name", name},
                       {"isDirectory", type == DT_DIR},
                       {"isFile", type == DT_REG},
                       {"isSymlink", type == DT_LNK}});
  }
  if (errno != 0) return fail(os_error("read the directory", folder.shown));
  std::ranges::sort(entries, {},
                    [](const json& entry) { return entry["name"].get<std::string>(); });
  return json(std::move(entries));
}

}  // namespace

void add_path_commands(Commands& commands, const std::shared_ptr<State>& shared) {
  // Every body waits on the disk.
  const auto on_disk = [&commands, shared](const char* name, auto body) {
    commands.add(name, Thread::Worker, [shared, body](const Call& call) -> Result<json> {
      return body(*shared, call, Args(call));
    });
  };
  // Whole files travel raw on the binary path; the JSON bridge carries them as base64.
  add_worker_command(
      commands, shared, "read_file", [](State& state, const Call& call) -> Result<Reply> {
        const Args args(call);
        if (call.takes_bytes()) return read_as_bytes(state, call, args);
        return json{{"base64", base64_encode(FW_TRY(read_whole(state, call, args)))}};
      });
  on_disk("read_text_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return FW_TRY(read_whole(state, call, args));
  });
  // A write sent in parts is a resource of the calling window: its owner is taken on the main
  // thread, so a window that closes meanwhile is noticed.
  commands.add_later("write_file", [shared](Call& call) -> Status {
    if (shared->tie) shared->tie(call.window_label());
    auto owner = shared->owner(call.window_label());
    on_worker(shared, std::move(call), [owner](State& state, const Call& owned) -> Result<Reply> {
      return write_file(state, owned, Args(owned), owner);
    });
    return {};
  });
  on_disk("write_text_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Write));
    const auto data = FW_TRY(args.get<std::string>("data"));
    BytesBody text(data);
    FW_TRY(write_whole_file(file.real, file.shown, FW_TRY(write_options(args)), text));
    return json();
  });
  on_disk("exists", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Read));
    struct stat info {};
    if (::stat(file.real.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return fail(os_error("check", file.shown));
  });
  on_disk("stat", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Read));
    return file_info(AT_FDCWD, file.real.c_str(), true, file.shown);
  });
  on_disk("lstat", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, true, PathAccess::Read));
    return file_info(AT_FDCWD, file.real.c_str(), false, file.shown);
  });
  on_disk("mkdir", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto folder = FW_TRY(checked_path(state, call, args, false, PathAccess::Write));
    const auto recursive = FW_TRY(FW_TRY(args.object("options")).get_or<bool>("recursive", false));
    const auto mode = FW_TRY(mode_option(args, 0777));
    if (recursive) {
      FW_TRY(make_directories(folder.real, mode, folder.shown));
    } else if (::mkdir(folder.real.c_str(), mode) != 0) {
      return fail(os_error("create the directory", folder.shown));
    }
    return json();
  });
  // With `trash`, the entry goes to the user's trash where its file system has one, else it is
  // removed; the answer says which ("trashed" or "deleted").
  on_disk("remove", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto entry = FW_TRY(checked_path(state, call, args, true, PathAccess::Write));
    const auto options = FW_TRY(args.object("options"));
    const auto recursive = FW_TRY(options.get_or<bool>("recursive", false));
    const auto trash = FW_TRY(options.get_or<bool>("trash", false));
    FW_TRY(movable(state, entry.real, entry.shown));
    const auto scope = call_scope(state, call, PathAccess::Write);
    if (trash) return FW_TRY(trash_entry(scope, entry.real, entry.shown, recursive));
    FW_TRY(remove_entry(scope, entry.real, entry.shown, recursive));
    return json();
  });
  // With `noReplace`, an entry already at the new path (of any kind) is never replaced: the
  // answer is false then and nothing changed, true once the entry is there; across file systems
  // a file is copied and its source removed.
  on_disk("rename", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto from = FW_TRY(
        checked_path(state, call, args, true, PathAccess::Write, "oldPath", "oldPathBaseDir"));
    const auto to = FW_TRY(
        checked_path(state, call, args, true, PathAccess::Write, "newPath", "newPathBaseDir"));
    FW_TRY(movable(state, from.real, from.shown));
    FW_TRY(movable(state, to.real, to.shown));
    const auto no_replace = FW_TRY(FW_TRY(args.object("options")).get_or<bool>("noReplace", false));
    if (no_replace) return FW_TRY(rename_no_replace(from.real, to.real, from.shown, to.shown));
    if (::rename(from.real.c_str(), to.real.c_str()) != 0) {
      return fail(os_error("rename", from.shown + " to " + to.shown));
    }
    return json();
  });
  on_disk("copy_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto from = FW_TRY(
        checked_path(state, call, args, false, PathAccess::Read, "fromPath", "fromPathBaseDir"));
    const auto to = FW_TRY(
        checked_path(state, call, args, false, PathAccess::Write, "toPath", "toPathBaseDir"));
    return copy(from, to);
  });
  on_disk("truncate", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false, PathAccess::Write));
    const auto size = FW_TRY(args.get_or<std::int64_t>("len", 0));
    if (size < 0) return fail(args.invalid("len", "negative"));
    if (::truncate(file.real.c_str(), static_cast<off_t>(size)) != 0) {
      return fail(os_error("truncate", file.shown));
    }
    return json();
  });
  on_disk("read_dir", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return list_directory(FW_TRY(checked_path(state, call, args, false, PathAccess::Read)));
  });
}

}  // namespace fw::fs_detail
