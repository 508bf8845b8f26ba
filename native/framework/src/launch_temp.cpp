// One temporary folder per launch, below the user's private one, held by a lock on the folder
// itself for the life of the process. The lock is the kernel's (flock): it goes with the
// process however it ends, a SIGKILL included, so a later start knows exactly which folders
// nobody uses any more.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "fw/folders.h"
#include "fw/log.h"
#include "fw/unique_fd.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLaunchPrefix = "run-";
// A folder being made: locked and renamed to its final name a moment later.
constexpr std::string_view kMakingPrefix = ".new-run-";
// A folder left half-made is taken for ended only after this long.
constexpr std::chrono::seconds kMakingGrace{60};
// Deeper trees than this are not walked (nothing of ours nests like that).
constexpr int kMaxDepth = 64;

// Removes what is inside the open folder `dir` without following any link.
bool empty_folder(int dir, int depth) {
  if (depth > kMaxDepth) return false;
  UniqueFd listed(::dup(dir));
  if (!listed) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(listed.get()), ::closedir);
  if (!stream) return false;
  listed.release();
  ::rewinddir(stream.get());
  bool whole = true;
  while (const auto* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      whole = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      UniqueFd inner(::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!inner || !empty_folder(inner.get(), depth + 1)) {
        whole = false;
        continue;
      }
    }
    if (::unlinkat(dir, entry->d_name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0) {
      whole = false;
    }
  }
  return whole;
}

// The folder `name` of `root`, when it is ours and no process holds its lock: removed whole.
bool remove_if_ended(int root, const char* name, bool making) {
  UniqueFd dir(::openat(root, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return false;
  struct stat info {};
  if (::fstat(dir.get(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  if (making) {
    const auto age = std::chrono::system_clock::now() -
                     std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    if (age < kMakingGrace) return false;
  }
  // Held by a launch that still runs.
  if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) return false;
  if (!empty_folder(dir.get(), 0)) return false;
  return ::unlinkat(root, name, AT_REMOVEDIR) == 0;
}

}  // namespace

Result<fs::path> launch_temp_dir(const fs::path& root) {
  static std::mutex mutex;
  static std::optional<fs::path> made;
  const std::lock_guard lock(mutex);
  // A test may have removed it meanwhile; the program never does.
  if (made && made->parent_path() == root && ::access(made->c_str(), F_OK) == 0) return *made;

  std::string making = (root / (std::string(kMakingPrefix) + "XXXXXX")).string();
  if (::mkdtemp(making.data()) == nullptr) {
    return fail("cannot create a temporary folder in " + root.string() + ": " +
                std::strerror(errno));
  }
  // Never closed: the lock is held until the process ends, however it ends.
  UniqueFd held(::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!held || ::flock(held.get(), LOCK_EX) != 0) {
    const std::string cause = std::strerror(errno);
    ::rmdir(making.c_str());
    return fail("cannot hold the temporary folder " + making + ": " + cause);
  }
  // Only a folder already locked gets the name later starts look for.
  const auto suffix = making.substr(making.size() - 6);
  const auto launch = root / (std::string(kLaunchPrefix) + suffix);
  if (::rename(making.c_str(), launch.c_str()) != 0) {
    const std::string cause = std::strerror(errno);
    ::rmdir(making.c_str());
    return fail("cannot name the temporary folder " + launch.string() + ": " + cause);
  }
  held.release();
  made = launch;
  return launch;
}

std::size_t remove_ended_launch_dirs(const fs::path& root) {
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return 0;
  std::vector<std::pair<std::string, bool>> candidates;
  {
    UniqueFd listed(::dup(dir.get()));
    std::unique_ptr<DIR, int (*)(DIR*)> stream(listed ? ::fdopendir(listed.get()) : nullptr,
                                               ::closedir);
    if (!stream) return 0;
    listed.release();
    while (const auto* entry = ::readdir(stream.get())) {
      const std::string_view name = entry->d_name;
      if (name.starts_with(kLaunchPrefix)) candidates.emplace_back(name, false);
      if (name.starts_with(kMakingPrefix)) candidates.emplace_back(name, true);
    }
  }
  std::size_t removed = 0;
  for (const auto& [name, making] : candidates) {
    if (remove_if_ended(dir.get(), name.c_str(), making)) ++removed;
  }
  return removed;
}

}  // namespace fw
