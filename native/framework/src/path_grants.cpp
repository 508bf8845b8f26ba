/*
 * Keeps, for each label, the paths granted to it, and hands them out as glob patterns of the kind
 * PathScope takes. A grant is first resolved to a path without links, then checked for its kind,
 * then stored by add, which refuses whatever lies in a protected folder. Patterns are copies built
 * under the lock, so a later grant or drop shows only in patterns fetched after it.
 */
#include "fw/path_grants.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "fw/glob.h"
#include "fw/path_scope.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// The path with its links resolved, when it is absolute, free of ".." and NUL.
std::optional<fs::path> resolved(const fs::path& path) {
  const auto& text = path.native();
  if (!path.is_absolute() || text.find('\0') != std::string::npos) return std::nullopt;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
  }
  // With ".." already refused, normalising only removes "." and doubled separators, so it cannot
  // step over a link and change the target.
  auto real = resolve_existing_prefix(path.lexically_normal());
  if (!real) return std::nullopt;
  return *real;
}

// `inner` is `outer` or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
  // Compares whole components, not text: "/a/bc" is not within "/a/b", although the string starts
  // the same.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool is_folder(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool present(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

void PathGrants::protect(const fs::path& folder) {
  auto real = resolved(folder);
  if (!real) return;
  const std::scoped_lock lock(mutex_);
  protected_.push_back(std::move(*real));
}

// Takes no lock itself; the caller must hold mutex_, as add does.
bool PathGrants::inside_protected(const fs::path& real) const {
  return std::ranges::any_of(protected_, [&](const fs::path& p) { return within(real, p); });
}

// Looks both ways: with "/home/u/app" protected, "/home/u/app/x" and "/home/u" both count. The
// argument must already be resolved, since only components are compared.
bool PathGrants::holds_protected(const fs::path& real) const {
  const std::scoped_lock lock(mutex_);
  return std::ranges::any_of(protected_,
                             [&](const fs::path& p) { return within(real, p) || within(p, real); });
}

bool PathGrants::add(const std::string& label, Entry entry) {
  const std::scoped_lock lock(mutex_);
  if (inside_protected(entry.path)) return false;
  auto& entries = grants_[label];
  for (auto& known : entries) {
    // A repeated grant merges into the known entry and can only gain write access, never lose it.
    // The same path with and without its tree stays two entries.
    if (known.path == entry.path && known.tree == entry.tree) {
      known.write = known.write || entry.write;
      return true;
    }
  }
  entries.push_back(std::move(entry));
  return true;
}

// Choosing "/home/u/in.csv" stores a read entry for the file and a writable tree entry for
// "/home/u". The result speaks for the file alone.
bool PathGrants::grant_file(const std::string& label, const fs::path& file) {
  auto real = resolved(file);
  if (!real || !present(*real)) return false;
  if (!add(label, {*real, false, false})) return false;
  // Outputs go beside their input; the root of the file system is nobody's working folder.
  const auto folder = real->parent_path();
  if (folder != real->root_path()) add(label, {folder, true, true});
  return true;
}

bool PathGrants::grant_folder(const std::string& label, const fs::path& folder) {
  auto real = resolved(folder);
  if (!real || !is_folder(*real) || *real == real->root_path()) return false;
  return add(label, {*real, true, true});
}

// The target need not exist yet; an existing folder is refused because a save names a file.
bool PathGrants::grant_save(const std::string& label, const fs::path& path) {
  auto real = resolved(path);
  if (!real || is_folder(*real)) return false;
  return add(label, {*real, false, true});
}

void PathGrants::grant_chosen(const std::string& label, const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    if (is_folder(path)) {
      grant_folder(label, path);
    } else {
      grant_file(label, path);
    }
  }
}

void PathGrants::drop(const std::string& label) {
  const std::scoped_lock lock(mutex_);
  grants_.erase(label);
}

std::vector<std::string> PathGrants::allow_patterns(const std::string& label,
                                                    PathAccess access) const {
  const std::scoped_lock lock(mutex_);
  std::vector<std::string> patterns;
  const auto found = grants_.find(label);
  if (found == grants_.end()) return patterns;
  for (const auto& entry : found->second) {
    if (access == PathAccess::Write && !entry.write) continue;
    const auto escaped = glob_escape(entry.path.native());
    patterns.push_back(escaped);
    if (entry.tree) patterns.push_back(escaped + "/**");
  }
  return patterns;
}

std::vector<std::string> PathGrants::deny_patterns() const {
  const std::scoped_lock lock(mutex_);
  std::vector<std::string> patterns;
  for (const auto& folder : protected_) {
    const auto escaped = glob_escape(folder.native());
    patterns.push_back(escaped);
    patterns.push_back(escaped + "/**");
  }
  return patterns;
}

}  // namespace fw
