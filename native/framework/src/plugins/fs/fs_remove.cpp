// Removing a file or a folder tree without reaching anything the scope would refuse.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "fs_internal.h"

namespace fw::fs_detail {
namespace {

namespace stdfs = std::filesystem;

// Deeper trees than this are refused rather than walked with one descriptor per level.
constexpr int kMaxDepth = 256;

std::unexpected<std::string> forbidden(const std::string& shown) {
  return fail("forbidden path: " + shown);
}

// The literal folder in front of a pattern's first wildcard ("/home/u/**" -> "/home/u").
std::string literal_prefix(std::string_view pattern) {
  std::string prefix;
  std::string component;
  bool wild = false;
  const auto flush = [&] {
    if (!component.empty()) prefix += "/" + component;
    component.clear();
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '/') {
      if (wild) break;
      flush();
    } else if (c == '\\' && i + 1 < pattern.size()) {
      component.push_back(pattern[++i]);
    } else if (c == '*' || c == '?' || c == '[') {
      wild = true;
    } else {
      component.push_back(c);
    }
  }
  if (!wild) flush();
  return prefix.empty() ? "/" : prefix;
}

// A root folder of the scope, or a folder that holds one: removing it would take the whole
// place the scope grants (the home folder itself).
bool holds_scope_root(const PathScope& scope, const stdfs::path& real) {
  const auto& path = real.native();
  for (const auto& pattern : scope.allow_patterns()) {
    const auto root = literal_prefix(pattern);
    if (root == path || path == "/" ||
        (root.starts_with(path) && root.size() > path.size() && root[path.size()] == '/')) {
      return true;
    }
  }
  return false;
}

struct Entry {
  std::string name;
  bool folder = false;
};

Result<std::vector<Entry>> entries_of(int dir_fd, const std::string& shown) {
  UniqueFd listed(::dup(dir_fd));
  if (!listed) return fail(os_error("read the directory", shown));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed.get()), ::closedir);
  if (!dir) return fail(os_error("read the directory", shown));
  listed.release();  // the stream closes it
  // The copy shares its position with `dir_fd`, which an earlier listing may have moved.
  ::rewinddir(dir.get());
  std::vector<Entry> entries;
  errno = 0;
  while (const auto* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(os_error("read the directory", shown));
    }
    entries.push_back({std::string(name), S_ISDIR(info.st_mode)});
    errno = 0;
  }
  if (errno != 0) return fail(os_error("read the directory", shown));
  return entries;
}

Result<UniqueFd> open_folder(int dir_fd, const char* name, const std::string& shown) {
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return fail(os_error("remove", shown));
  return fd;
}

// Every entry below the folder must be one the scope allows: no hidden entry, and no link that
// leads out of the scope (or into a hidden place).
Status check_tree(const PathScope& scope, int dir_fd, const stdfs::path& path,
                  const std::string& shown, int depth) {
  if (depth > kMaxDepth) return fail("failed to remove " + shown + ": the folder tree is too deep");
  auto entries = entries_of(dir_fd, shown);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& entry : *entries) {
    const auto inner = path / entry.name;
    const auto inner_shown = shown + "/" + entry.name;
    if (!matches(scope, inner.native())) return forbidden(inner_shown);
    if (entry.folder) {
      auto folder = open_folder(dir_fd, entry.name.c_str(), inner_shown);
      if (!folder) return fail(std::move(folder.error()));
      if (auto checked = check_tree(scope, folder->get(), inner, inner_shown, depth + 1);
          !checked) {
        return checked;
      }
      continue;
    }
    struct stat info {};
    if (::fstatat(dir_fd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(os_error("remove", inner_shown));
    }
    if (S_ISLNK(info.st_mode)) {
      auto target = resolve_existing_prefix(inner);
      if (!target || !matches(scope, target->native())) return forbidden(inner_shown);
    }
  }
  return {};
}

Status remove_below(int dir_fd, const std::string& shown, int depth) {
  if (depth > kMaxDepth) return fail("failed to remove " + shown + ": the folder tree is too deep");
  auto entries = entries_of(dir_fd, shown);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& entry : *entries) {
    const auto inner_shown = shown + "/" + entry.name;
    // Something hidden may have come since the check; it stays, and so does its folder.
    if (entry.name.starts_with('.')) return forbidden(inner_shown);
    if (entry.folder) {
      auto folder = open_folder(dir_fd, entry.name.c_str(), inner_shown);
      if (!folder) return fail(std::move(folder.error()));
      if (auto emptied = remove_below(folder->get(), inner_shown, depth + 1); !emptied) {
        return emptied;
      }
    }
    if (::unlinkat(dir_fd, entry.name.c_str(), entry.folder ? AT_REMOVEDIR : 0) != 0) {
      return fail(os_error("remove", inner_shown));
    }
  }
  return {};
}

}  // namespace

Status remove_entry(const PathScope& scope, const stdfs::path& real, const std::string& shown,
                    bool recursive) {
  struct stat info {};
  if (::lstat(real.c_str(), &info) != 0) return fail(os_error("remove", shown));
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(real.c_str()) != 0) return fail(os_error("remove", shown));
    return {};
  }
  if (holds_scope_root(scope, real)) return forbidden(shown);
  if (recursive) {
    auto folder = open_folder(AT_FDCWD, real.c_str(), shown);
    if (!folder) return fail(std::move(folder.error()));
    // Nothing goes unless everything may: a tree with one refused entry stays whole.
    if (auto checked = check_tree(scope, folder->get(), real, shown, 0); !checked) return checked;
    if (auto emptied = remove_below(folder->get(), shown, 0); !emptied) return emptied;
  }
  if (::rmdir(real.c_str()) != 0) return fail(os_error("remove", shown));
  return {};
}

}  // namespace fw::fs_detail
