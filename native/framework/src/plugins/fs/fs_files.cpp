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
  auto shown = args.path(name, base, state.host.directories);
  if (!shown) return fail(std::move(shown.error()));
  const auto scope = call_scope(call.scope(), state.variables);
  auto real = entry ? allowed_entry(scope, *shown) : allowed(scope, *shown);
  if (!real) return fail(std::move(real.error()));
  return Checked{std::move(*shown), std::move(*real)};
}

Result<mode_t> mode_option(const Args& args, mode_t fallback) {
  auto mode = args.option_integer("mode");
  if (!mode) return fail(std::move(mode.error()));
  if (!*mode) return fallback;
  if (**mode < 0 || **mode > 07777) return fail(args.invalid("mode", "not a file mode"));
  return static_cast<mode_t>(**mode);
}

Result<UniqueFd> open_for_reading(const Checked& file) {
  UniqueFd fd(::open(file.real.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail(os_error("open", file.shown));
  return fd;
}

Result<std::string> read_whole(State& state, const Call& call, const Args& args) {
  auto file = checked_path(state, call, args, false);
  if (!file) return fail(std::move(file.error()));
  auto fd = open_for_reading(*file);
  if (!fd) return fail(std::move(fd.error()));
  return read_all(fd->get(), file->shown);
}

Result<json> write_whole(State& state, const Call& call, const Args& args, std::string_view data) {
  auto file = checked_path(state, call, args, false);
  if (!file) return fail(std::move(file.error()));
  auto append = args.flag("append", false);
  auto create = args.flag("create", true);
  auto create_new = args.flag("createNew", false);
  auto mode = mode_option(args, 0666);
  for (const auto* failed : {&append, &create, &create_new}) {
    if (!*failed) return fail(failed->error());
  }
  if (!mode) return fail(std::move(mode.error()));
  int flags = O_WRONLY | O_CLOEXEC | (*append ? O_APPEND : O_TRUNC);
  if (*create_new) {
    flags |= O_CREAT | O_EXCL;
  } else if (*create) {
    flags |= O_CREAT;
  }
  UniqueFd fd(::open(file->real.c_str(), flags, *mode));
  if (!fd) return fail(os_error("open", file->shown));
  if (auto written = write_all(fd.get(), data, file->shown); !written) {
    return fail(std::move(written.error()));
  }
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
  UniqueFd out(
      ::open(to.real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source.st_mode & 07777));
  if (!out) return fail(os_error("create", to.shown));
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

using PathBody = std::function<Result<json>(State&, const Call&, const Args&)>;

const std::map<std::string_view, PathBody>& path_commands() {
  static const std::map<std::string_view, PathBody> commands{
      {"read_file",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto bytes = read_whole(state, call, args);
         if (!bytes) return fail(std::move(bytes.error()));
         return json{{"base64", base64_encode(*bytes)}};
       }},
      {"read_text_file",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto text = read_whole(state, call, args);
         if (!text) return fail(std::move(text.error()));
         return json(std::move(*text));
       }},
      {"write_file",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto data = args.bytes("data");
         if (!data) return fail(std::move(data.error()));
         return write_whole(state, call, args, *data);
       }},
      {"write_text_file",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto data = args.text("data");
         if (!data) return fail(std::move(data.error()));
         return write_whole(state, call, args, *data);
       }},
      {"exists",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = checked_path(state, call, args, false);
         if (!file) return fail(std::move(file.error()));
         struct stat info {};
         if (::stat(file->real.c_str(), &info) == 0) return true;
         if (errno == ENOENT || errno == ENOTDIR) return false;
         return fail(os_error("check", file->shown));
       }},
      {"stat",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = checked_path(state, call, args, false);
         if (!file) return fail(std::move(file.error()));
         return file_info(AT_FDCWD, file->real.c_str(), true, file->shown);
       }},
      {"lstat",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = checked_path(state, call, args, true);
         if (!file) return fail(std::move(file.error()));
         return file_info(AT_FDCWD, file->real.c_str(), false, file->shown);
       }},
      {"mkdir",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto folder = checked_path(state, call, args, false);
         if (!folder) return fail(std::move(folder.error()));
         auto recursive = args.flag("recursive", false);
         if (!recursive) return fail(std::move(recursive.error()));
         auto mode = mode_option(args, 0777);
         if (!mode) return fail(std::move(mode.error()));
         if (*recursive) {
           if (auto made = make_directories(folder->real, *mode, folder->shown); !made) {
             return fail(std::move(made.error()));
           }
         } else if (::mkdir(folder->real.c_str(), *mode) != 0) {
           return fail(os_error("create the directory", folder->shown));
         }
         return json();
       }},
      {"remove",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto entry = checked_path(state, call, args, true);
         if (!entry) return fail(std::move(entry.error()));
         auto recursive = args.flag("recursive", false);
         if (!recursive) return fail(std::move(recursive.error()));
         struct stat info {};
         if (::lstat(entry->real.c_str(), &info) != 0)
           return fail(os_error("remove", entry->shown));
         if (!S_ISDIR(info.st_mode)) {
           if (::unlink(entry->real.c_str()) != 0) return fail(os_error("remove", entry->shown));
         } else if (!*recursive) {
           if (::rmdir(entry->real.c_str()) != 0) return fail(os_error("remove", entry->shown));
         } else {
           std::error_code error;
           // Links inside are removed as links; nothing outside the folder is touched.
           stdfs::remove_all(entry->real, error);
           if (error) return fail(os_error("remove", entry->shown, error.value()));
         }
         return json();
       }},
      {"rename",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto from = checked_path(state, call, args, true, "oldPath", "oldPathBaseDir");
         if (!from) return fail(std::move(from.error()));
         auto to = checked_path(state, call, args, true, "newPath", "newPathBaseDir");
         if (!to) return fail(std::move(to.error()));
         if (::rename(from->real.c_str(), to->real.c_str()) != 0) {
           return fail(os_error("rename", from->shown + " to " + to->shown));
         }
         return json();
       }},
      {"copy_file",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto from = checked_path(state, call, args, false, "fromPath", "fromPathBaseDir");
         if (!from) return fail(std::move(from.error()));
         auto to = checked_path(state, call, args, false, "toPath", "toPathBaseDir");
         if (!to) return fail(std::move(to.error()));
         return copy(*from, *to);
       }},
      {"truncate",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto file = checked_path(state, call, args, false);
         if (!file) return fail(std::move(file.error()));
         auto length = args.integer("len");
         if (!length) return fail(std::move(length.error()));
         const auto size = length->value_or(0);
         if (size < 0) return fail(args.invalid("len", "negative"));
         if (::truncate(file->real.c_str(), static_cast<off_t>(size)) != 0) {
           return fail(os_error("truncate", file->shown));
         }
         return json();
       }},
      {"read_dir",
       [](State& state, const Call& call, const Args& args) -> Result<json> {
         auto folder = checked_path(state, call, args, false);
         if (!folder) return fail(std::move(folder.error()));
         return list_directory(*folder);
       }},
  };
  return commands;
}

}  // namespace

bool run_path_command(const std::shared_ptr<State>& state, std::string_view command, Call& call) {
  const auto& commands = path_commands();
  const auto found = commands.find(command);
  if (found == commands.end()) return false;
  on_worker(state, std::move(call),
            [body = found->second, name = std::string(command)](State& s, const Call& c) {
              return body(s, c, Args(name, c.args()));
            });
  return true;
}

}  // namespace fw::fs_detail
