/*
 * Passes a menu choice with its files to the program: the paths go into a list file in a private
 * folder, and a link naming the action and that file becomes the program's only argument. A list
 * file keeps any number of paths off the command line. The steps are separate functions for the
 * caller to chain, each taking what an earlier one returns, and failures come back as a status
 * with the cause.
 */
#include "host/hand_over.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/atomic_file.h"
#include "fw/gobject.h"
#include "fw/unique_fd.h"

namespace standin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kListPrefix = "list-";

// An existing folder is accepted only after inspection, and wrong permissions are refused rather
// than corrected: mode 0750 leaves 050 under the mask and fails. lstat does not follow links, so a
// symbolic link to a folder fails too.
fw::Status make_private_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return fw::fail("cannot create " + path.string() + ": " + errno_text(errno));
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return fw::fail("cannot inspect " + path.string() + ": " + errno_text(errno));
  }
  if (!S_ISDIR(info.st_mode)) return fw::fail(path.string() + " is not a folder");
  if (info.st_uid != ::getuid()) return fw::fail(path.string() + " belongs to another user");
  if ((info.st_mode & 077) != 0) return fw::fail(path.string() + " is open to other users");
  return {};
}

void new_session(gpointer) {
  ::setsid();
}

}  // namespace

// Keeps order and duplicates. Empty paths vanish silently, the others left out are reported
// through `skipped`, which must therefore be callable.
std::vector<std::string> request_paths(const std::vector<std::string>& paths, const fs::path& cwd,
                                       const std::function<void(const std::string&)>& skipped) {
  std::vector<std::string> result;
  for (const auto& path : paths) {
    if (path.empty()) continue;
    // The list file holds one path per line, so a newline inside a path would split it in two.
    if (path.find('\n') != std::string::npos ||
        !g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
      skipped(path);
      continue;
    }
    // Works on the text alone, without touching the disk: "../a.png" in "/home/pics" becomes
    // "/home/a.png", and symbolic links stay unresolved.
    fw::GCharPtr absolute(g_canonicalize_filename(path.c_str(), cwd.c_str()));
    result.emplace_back(absolute.get());
  }
  return result;
}

fw::Result<fs::path> hand_over_folder(const fs::path& cache_home) {
  const auto app_cache = cache_home / "com.app.vantorel";
  std::error_code error;
  fs::create_directories(cache_home, error);
  if (error) return fw::fail("cannot create " + cache_home.string() + ": " + error.message());
  if (::mkdir(app_cache.c_str(), 0700) != 0 && errno != EEXIST) {
    return fw::fail("cannot create " + app_cache.string() + ": " + errno_text(errno));
  }
  const auto folder = app_cache / "hand-over";
  if (auto made = make_private_folder(folder); !made) return fw::fail(made.error());
  return folder;
}

fw::Result<fs::path> write_list_file(const fs::path& folder,
                                     const std::vector<std::string>& paths) {
  std::string name = (folder / (std::string(kListPrefix) + "XXXXXX")).string();
  // O_EXCL inside: the name is new and ours.
  fw::UniqueFd fd(g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, 0600));
  if (!fd)
    return fw::fail("cannot create a list file in " + folder.string() + ": " + errno_text(errno));
  std::string content;
  for (const auto& path : paths) content += path + "\n";
  auto written = write_all(fd.get(), content);
  // The file is closed in either case, but a close error counts only when the writing succeeded,
  // so the first cause is the one reported.
  if (const int error = fd.close(); error != 0 && written) written = fw::fail(errno_text(error));
  if (!written) {
    ::unlink(name.c_str());
    return fw::fail("cannot write the list file " + name + ": " + written.error());
  }
  return fs::path(name);
}

// Goes by modification time and strictly: with a limit of 3600, a file aged 3600 seconds stays and
// one aged 3601 goes. A folder that cannot be read ends the loop without an error.
void prune_list_files(const fs::path& folder, long max_age_seconds) {
  const time_t now = std::time(nullptr);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with(kListPrefix)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::getuid()) {
      continue;
    }
    if (now - info.st_mtime > max_age_seconds) ::unlink(it->path().c_str());
  }
}

// Escaping covers "/" and "&" too, so a path cannot start another parameter: "/tmp/list-a" becomes
// "%2Ftmp%2Flist-a".
std::string menu_link(std::string_view action, std::string_view list_file) {
  fw::GCharPtr action_value(g_uri_escape_string(std::string(action).c_str(), nullptr, FALSE));
  fw::GCharPtr file_value(g_uri_escape_string(std::string(list_file).c_str(), nullptr, FALSE));
  return std::string("vantorel://menu?action=") + action_value.get() + "&file=" + file_value.get();
}

// No shell and no search path are involved, so the link arrives as one argument unchanged. Success
// means the program was started, not that it handled the link. The new session, set in the child,
// detaches it from the caller's terminal.
fw::Status start_program(const fs::path& program, const std::string& link) {
  std::string path = program.string();
  std::string argument = link;
  char* argv[] = {path.data(), argument.data(), nullptr};
  GError* raw = nullptr;
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, new_session, nullptr, nullptr, &raw);
  fw::GErrorPtr error(raw);
  if (!started) return fw::fail("cannot start " + path + ": " + error->message);
  return {};
}

}  // namespace standin
