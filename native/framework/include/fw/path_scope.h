#pragma once
// A set of allowed and denied path patterns, and the check that decides a requested path
// against them. Used wherever a page names a local path: file-system commands and the asset
// protocol.
//
// Patterns are globs (fw/glob.h). A pattern may begin with a folder variable ("$HOME/**",
// "$TEMP/*", "$APPDATA"); the variable is replaced by the folder the caller maps it to, after
// that folder's own symbolic links are resolved (the home folder may be a link). A pattern
// whose variable has no folder in the map is left out; the other patterns stay in force.
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class Refusal {
  Traversal,   // the path holds a ".." component
  OutOfScope,  // not absolute, or no allow pattern matches, or a deny pattern does
};

struct PathRefusal {
  Refusal kind;
  std::string cause;  // plain text, without the path; callers add their own wording
};

// On success, the path with every symbolic link resolved: the file a caller should open.
using PathCheck = std::expected<std::filesystem::path, PathRefusal>;

// The cause that goes with Refusal::Traversal.
inline constexpr std::string_view kTraversalCause =
    "cannot traverse directory, rewrite the path without the use of `../`";

class PathScope {
 public:
  using Variables = std::map<std::string, std::filesystem::path>;  // "HOME" -> /home/u

  PathScope() = default;  // allows nothing
  PathScope(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
            const Variables& variables);

  // Decides one requested path:
  // 1. a path with a ".." component is refused (Traversal) before anything else;
  // 2. a path that is not absolute, or holds a NUL character, is refused (OutOfScope);
  // 3. the path is resolved: symbolic links are followed through the longest part that
  //    exists, and the rest (a file not created yet) is appended, so a link can never lead
  //    out of the scope, not even to a file that does not exist yet;
  // 4. the resolved path must match an allow pattern and no deny pattern: deny wins.
  PathCheck check(std::string_view path) const;
  bool allows(std::string_view path) const { return check(path).has_value(); }

  // The patterns in force, with variables replaced.
  const std::vector<std::string>& allow_patterns() const { return allow_; }
  const std::vector<std::string>& deny_patterns() const { return deny_; }

 private:
  std::vector<std::string> allow_;
  std::vector<std::string> deny_;
};

// Resolves every symbolic link of an absolute path, like realpath(3), except that a missing
// tail is kept as written after the deepest part that exists. A dangling link is followed to
// where it points. Fails on a link loop, or when a link leads through a missing folder and
// back up with "..".
std::expected<std::filesystem::path, std::string> resolve_existing_prefix(
    const std::filesystem::path& absolute);

}  // namespace fw
