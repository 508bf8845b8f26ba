#include "commands/unpack_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace vantorel::unpack {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Listing {
  std::vector<std::string> files;  // anything that is not a folder, links included
  std::vector<std::string> folders;
};

std::expected<Listing, int> list_folder(int folder) {
  fw::UniqueFd own(::openat(folder, ".", kFolderFlags));
  if (!own) return std::unexpected(errno);
  DIR* stream = ::fdopendir(own.get());
  if (stream == nullptr) return std::unexpected(errno);
  own.release();  // the stream closes it
  Listing listing;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      listing.folders.push_back(name);
    } else {
      listing.files.push_back(name);
    }
  }
  const int cause = errno;
  ::closedir(stream);
  if (cause != 0) return std::unexpected(cause);
  return listing;
}

}  // namespace

std::expected<fw::UniqueFd, int> open_folder(int parent, const std::string& name, bool create) {
  fw::UniqueFd folder(::openat(parent, name.c_str(), kFolderFlags));
  if (folder) return folder;
  if (errno != ENOENT || !create) return std::unexpected(errno);
  if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
    return std::unexpected(errno);
  }
  folder = fw::UniqueFd(::openat(parent, name.c_str(), kFolderFlags));
  if (!folder) return std::unexpected(errno);
  return folder;
}

std::expected<void, int> remove_tree(int parent, const std::string& name) {
  struct stat info {};
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(parent, name.c_str(), 0) != 0) return std::unexpected(errno);
    return {};
  }
  // Depth-first with one open folder at a time: the names on the way down are remembered and
  // the way up goes through "..", so an archive nested thousands deep cannot exhaust the
  // descriptors. Only our own staging and replaced folders are removed here.
  std::vector<std::string> path{name};
  auto top = open_folder(parent, name, false);
  if (!top) return std::unexpected(top.error());
  fw::UniqueFd current = std::move(*top);
  for (;;) {
    ::fchmod(current.get(), 0700);  // a read-only folder of the archive still empties
    auto listing = list_folder(current.get());
    if (!listing) return std::unexpected(listing.error());
    for (const auto& file : listing->files) {
      if (::unlinkat(current.get(), file.c_str(), 0) != 0 && errno != ENOENT) {
        return std::unexpected(errno);
      }
    }
    if (!listing->folders.empty()) {
      auto child = open_folder(current.get(), listing->folders.front(), false);
      if (!child) return std::unexpected(child.error());
      path.push_back(listing->folders.front());
      current = std::move(*child);
      continue;
    }
    // Empty: remove it from its parent and go on there.
    const std::string emptied = path.back();
    path.pop_back();
    if (path.empty()) {
      current.reset();
      if (::unlinkat(parent, emptied.c_str(), AT_REMOVEDIR) != 0) return std::unexpected(errno);
      return {};
    }
    fw::UniqueFd up(::openat(current.get(), "..", kFolderFlags));
    if (!up) return std::unexpected(errno);
    current = std::move(up);
    if (::unlinkat(current.get(), emptied.c_str(), AT_REMOVEDIR) != 0) {
      return std::unexpected(errno);
    }
  }
}

std::string random_suffix() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    value = static_cast<std::uint64_t>(::getpid()) ^ static_cast<std::uint64_t>(::time(nullptr));
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace vantorel::unpack
