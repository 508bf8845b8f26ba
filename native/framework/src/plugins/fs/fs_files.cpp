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

constexpr std::size_t kCopyChunk = 1 << 20;

struct Checked {
  std::string shown;  // as the page named it: what errors and refusals show
  stdfs::path real;   // where the operation acts
};

// The path argument `name` of the call, placed below its base directory and checked against
// the scope. `entry`: the command acts on the entry itself, not on where a link leads.
Result<Checked> checked_path(State& state, const Call& call, const Args& args, bool entry,
                             const char* name = "path", const char* base = "baseDir") {
  auto shown = FW_TRY(path_arg(args, name, base, state.host.directories));
  const auto scope = call_scope(call.scope(), state.variables);
  auto real = FW_TRY(entry ? allowed_entry(scope, shown) : allowed(scope, shown));
  return Checked{std::move(shown), std::move(real)};
}

Result<UniqueFd> open_for_reading(const Checked& file) {
  return open_named_file(file.real, O_RDONLY, 0, file.shown);
}

Result<std::string> read_whole(State& state, const Call& call, const Args& args) {
  const auto file = FW_TRY(checked_path(state, call, args, false));
  const auto fd = FW_TRY(open_for_reading(file));
  return read_all(fd.get(), file.shown);
}

Result<json> write_whole(State& state, const Call& call, const Args& args, std::string_view data) {
  const auto file = FW_TRY(checked_path(state, call, args, false));
  const auto options = FW_TRY(args.object("options"));
  const auto append = FW_TRY(options.get_or<bool>("append", false));
  const auto create = FW_TRY(options.get_or<bool>("create", true));
  const auto create_new = FW_TRY(options.get_or<bool>("createNew", false));
  const auto mode = FW_TRY(mode_option(args, 0666));
  int flags = O_WRONLY | (append ? O_APPEND : O_TRUNC);
  if (create_new) {
    flags |= O_CREAT | O_EXCL;
  } else if (create) {
    flags |= O_CREAT;
  }
  const auto fd =
      FW_TRY(open_named_file(file.real, flags, mode & ~(S_ISUID | S_ISGID), file.shown));
  FW_TRY(write_all(fd.get(), data, file.shown));
  return json();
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
  std::string chunk(kCopyChunk, '\0');
  for (;;) {
    const auto got = ::read(in->get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("read", from.shown));
    }
    if (got == 0) break;
    if (auto written = write_all(
            out.get(), std::string_view(chunk).substr(0, static_cast<std::size_t>(got)), to.shown);
        !written) {
      return fail(std::move(written.error()));
    }
  }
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
  on_disk("read_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return json{{"base64", base64_encode(FW_TRY(read_whole(state, call, args)))}};
  });
  on_disk("read_text_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return FW_TRY(read_whole(state, call, args));
  });
  on_disk("write_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return write_whole(state, call, args, FW_TRY(bytes_arg(args, "data")));
  });
  on_disk("write_text_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return write_whole(state, call, args, FW_TRY(args.get<std::string>("data")));
  });
  on_disk("exists", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false));
    struct stat info {};
    if (::stat(file.real.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return fail(os_error("check", file.shown));
  });
  on_disk("stat", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false));
    return file_info(AT_FDCWD, file.real.c_str(), true, file.shown);
  });
  on_disk("lstat", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, true));
    return file_info(AT_FDCWD, file.real.c_str(), false, file.shown);
  });
  on_disk("mkdir", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto folder = FW_TRY(checked_path(state, call, args, false));
    const auto recursive = FW_TRY(FW_TRY(args.object("options")).get_or<bool>("recursive", false));
    const auto mode = FW_TRY(mode_option(args, 0777));
    if (recursive) {
      FW_TRY(make_directories(folder.real, mode, folder.shown));
    } else if (::mkdir(folder.real.c_str(), mode) != 0) {
      return fail(os_error("create the directory", folder.shown));
    }
    return json();
  });
  on_disk("remove", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto entry = FW_TRY(checked_path(state, call, args, true));
    const auto recursive = FW_TRY(FW_TRY(args.object("options")).get_or<bool>("recursive", false));
    const auto scope = call_scope(call.scope(), state.variables);
    FW_TRY(remove_entry(scope, entry.real, entry.shown, recursive));
    return json();
  });
  on_disk("rename", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto from = FW_TRY(checked_path(state, call, args, true, "oldPath", "oldPathBaseDir"));
    const auto to = FW_TRY(checked_path(state, call, args, true, "newPath", "newPathBaseDir"));
    if (::rename(from.real.c_str(), to.real.c_str()) != 0) {
      return fail(os_error("rename", from.shown + " to " + to.shown));
    }
    return json();
  });
  on_disk("copy_file", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto from = FW_TRY(checked_path(state, call, args, false, "fromPath", "fromPathBaseDir"));
    const auto to = FW_TRY(checked_path(state, call, args, false, "toPath", "toPathBaseDir"));
    return copy(from, to);
  });
  on_disk("truncate", [](State& state, const Call& call, const Args& args) -> Result<json> {
    const auto file = FW_TRY(checked_path(state, call, args, false));
    const auto size = FW_TRY(args.get_or<std::int64_t>("len", 0));
    if (size < 0) return fail(args.invalid("len", "negative"));
    if (::truncate(file.real.c_str(), static_cast<off_t>(size)) != 0) {
      return fail(os_error("truncate", file.shown));
    }
    return json();
  });
  on_disk("read_dir", [](State& state, const Call& call, const Args& args) -> Result<json> {
    return list_directory(FW_TRY(checked_path(state, call, args, false)));
  });
}

}  // namespace fw::fs_detail
