#include "fw/path_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <utility>

#include "fw/glob.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// The kernel's own limit on links followed while resolving one path.
constexpr int kMaxLinks = 40;

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool has_parent_component(std::string_view path) {
  for (const auto& part : split(path)) {
    if (part == "..") return true;
  }
  return false;
}

std::string join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.ends_with('/')) out.push_back('/');
  out.append(name);
  return out;
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// "$HOME/**" -> "<escaped canonical home>/**"; nothing when the variable has no usable folder.
std::optional<std::string> expand(const std::string& pattern,
                                  const PathScope::Variables& variables) {
  if (!pattern.starts_with('$')) return pattern;
  const auto slash = pattern.find('/');
  const std::string name = pattern.substr(1, slash == std::string::npos ? slash : slash - 1);
  const auto found = variables.find(name);
  if (found == variables.end() || !found->second.is_absolute()) return std::nullopt;
  auto folder = resolve_existing_prefix(found->second);
  if (!folder) return std::nullopt;
  std::string expanded = glob_escape(folder->native());
  if (slash != std::string::npos) expanded.append(pattern, slash);
  return expanded;
}

std::vector<std::string> expand_all(const std::vector<std::string>& patterns,
                                    const PathScope::Variables& variables) {
  std::vector<std::string> out;
  for (const auto& pattern : patterns) {
    if (auto expanded = expand(pattern, variables)) out.push_back(std::move(*expanded));
  }
  return out;
}

PathRefusal out_of_scope(std::string cause) {
  return {Refusal::OutOfScope, std::move(cause)};
}

}  // namespace

std::expected<fs::path, std::string> resolve_existing_prefix(const fs::path& absolute) {
  const std::string& text = absolute.native();
  if (!text.starts_with('/')) return std::unexpected<std::string>("path is not absolute");

  auto todo_parts = split(text);
  std::deque<std::string> todo(todo_parts.begin(), todo_parts.end());
  std::string resolved = "/";  // exists and holds no link, as long as `missing` is false
  bool is_folder = true;
  bool missing = false;
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // Only a link target brings ".." here. Below a missing folder, or below a file, the
      // kernel would refuse it, so no sound answer exists.
      if (missing || !is_folder) {
        return std::unexpected<std::string>("a link leads through a missing folder");
      }
      resolved = parent_of(resolved);
      continue;
    }
    std::string candidate = join(resolved, part);
    if (!missing && !is_folder) missing = true;  // nothing can exist below a file
    if (missing) {
      resolved = std::move(candidate);
      continue;
    }
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      // Missing, or in a folder we may not search: the kernel cannot follow anything below
      // it either, so the rest stays as written.
      missing = true;
      resolved = std::move(candidate);
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) {
        return std::unexpected<std::string>("too many levels of symbolic links");
      }
      auto target = read_link(candidate);
      if (!target) return std::unexpected<std::string>("unreadable symbolic link");
      const auto target_parts = split(*target);
      todo.insert(todo.begin(), target_parts.begin(), target_parts.end());
      // assign() rather than = "/": the latter trips a false GCC 12 -Wrestrict warning.
      if (target->starts_with('/')) resolved.assign(1, '/');
      continue;
    }
    is_folder = S_ISDIR(info.st_mode);
    resolved = std::move(candidate);
  }
  return fs::path(resolved);
}

PathScope::PathScope(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
                     const Variables& variables)
    : allow_(expand_all(allow, variables)), deny_(expand_all(deny, variables)) {}

PathCheck PathScope::check(std::string_view path) const {
  if (has_parent_component(path)) {
    return std::unexpected(PathRefusal{Refusal::Traversal, std::string(kTraversalCause)});
  }
  if (path.find('\0') != std::string_view::npos) {
    // The system would see only the text before it, which is not the path that was checked.
    return std::unexpected(out_of_scope("path holds a NUL character"));
  }
  if (!path.starts_with('/')) return std::unexpected(out_of_scope("path is not absolute"));

  auto resolved = resolve_existing_prefix(fs::path(path));
  if (!resolved) return std::unexpected(out_of_scope(std::move(resolved.error())));

  for (const auto& pattern : deny_) {
    if (glob_match(pattern, resolved->native())) {
      return std::unexpected(out_of_scope("path is denied by the scope"));
    }
  }
  for (const auto& pattern : allow_) {
    if (glob_match(pattern, resolved->native())) return std::move(*resolved);
  }
  return std::unexpected(out_of_scope("path is not in the scope"));
}

}  // namespace fw
