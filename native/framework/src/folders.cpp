#include "fw/folders.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "fw/log.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

// Symlinks in the part that exists are resolved, so a home folder reached through a link
// gives the same paths as the link's target (scopes compare real paths).
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  auto real = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : real;
}

// An XDG base directory: the variable when set to an absolute path (relative values are
// invalid by the XDG rules and ignored), otherwise the default below the home folder.
fs::path xdg_dir(const char* variable, const fs::path& home, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') {
    fs::path path(value);
    if (path.is_absolute()) return resolved(path);
  }
  return resolved(home / fallback);
}

bool is_single_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

Result<fs::path> private_temp_dir(const fs::path& system_temp, std::string_view identifier) {
  const std::string name = std::string(identifier) + "-" + std::to_string(::geteuid());
  auto usual = ensure_private_dir(system_temp / name);
  if (usual) return usual;
  // Another user may have taken the usual name in the shared folder first: a folder of a name
  // nobody can guess takes its place, so nobody can keep the program from starting.
  std::string pattern = (system_temp / (name + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail(usual.error() +
                "; cannot create another private folder there either: " + std::strerror(errno));
  }
  log::warn("fw::folders", usual.error() + "; using " + pattern + " instead");
  return fs::path(pattern);
}

Result<fs::path> ensure_private_dir(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return fail("cannot check private folder " + path.string() + ": " + std::strerror(errno));
    }
    // EEXIST means someone made it between our two calls: check what is there now.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail("cannot create private folder " + path.string() + ": " + std::strerror(errno));
    }
    if (::lstat(path.c_str(), &info) != 0) {
      return fail("cannot check private folder " + path.string() + ": " + std::strerror(errno));
    }
  }
  const std::string refused = "refusing private folder " + path.string() + ": ";
  if (S_ISLNK(info.st_mode)) return fail(refused + "it is a symbolic link");
  if (!S_ISDIR(info.st_mode)) return fail(refused + "it is not a folder");
  if (info.st_uid != ::geteuid()) {
    return fail(refused + "it is owned by user " + std::to_string(info.st_uid) + ", not by user " +
                std::to_string(::geteuid()));
  }
  if ((info.st_mode & 077) != 0) {
    return fail(refused + "other users have access to it (mode " + octal_mode(info.st_mode) + ")");
  }
  return path;
}

Result<Folders> resolve_folders(std::string_view identifier) {
  if (!is_single_component(identifier)) {
    return fail("application identifier \"" + std::string(identifier) + "\" cannot name a folder");
  }
  const std::string id(identifier);

  Folders folders;
  folders.home = resolved(g_get_home_dir());
  folders.data = xdg_dir("XDG_DATA_HOME", folders.home, ".local/share");
  folders.app_data = folders.data / id;
  folders.app_config = xdg_dir("XDG_CONFIG_HOME", folders.home, ".config") / id;
  folders.app_cache = xdg_dir("XDG_CACHE_HOME", folders.home, ".cache") / id;
  folders.app_log = folders.app_data / "logs";

  std::error_code ec;
  const auto executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("cannot find the running program: " + ec.message());
  folders.resource = executable.parent_path();

  auto temp = private_temp_dir(resolved(g_get_tmp_dir()), id);
  if (!temp) return fail(temp.error());
  auto launch = launch_temp_dir(*temp);
  if (!launch) return fail(launch.error());
  folders.temp = std::move(*launch);
  return folders;
}

}  // namespace fw
