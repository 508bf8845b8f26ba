// Lexical path functions: text in, text out, no file system access.
#include <string>
#include <vector>

#include "fw/plugins/path_plugin.h"

namespace fw::paths {
namespace {

// The size check keeps a lone "/" from shrinking to "", so the root stays distinct from an empty
// path: "a//" becomes "a", "//" becomes "/".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

// The last component, or nothing for "" and "/".
std::optional<std::string_view> last_component(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path.empty() || path == "/") return std::nullopt;
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

// Walks the parts between slashes and keeps a stack of those that count. "a/./b//../c" keeps a and
// b, drops b at "..", then adds c, giving "a/c".
std::string normalize(std::string_view path) {
  const bool absolute = is_absolute(path);
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." cancels the name before it but never an earlier "..", so "../../a" stays as it is.
      // With nothing to cancel, a relative path keeps the ".." and an absolute one drops it:
      // "/../a" becomes "/a".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(kept[i]);
  }
  // Nothing is left for "" or "a/..", and both give "." rather than an empty text.
  return out.empty() ? "." : out;
}

// Empty parts are skipped and an absolute part discards all that came before it: {"a", "/b", "c"}
// gives "/b/c". An empty list gives ".".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (is_absolute(part) || joined.empty()) {
      joined = part;
    } else {
      joined += "/" + part;
    }
  }
  return normalize(joined);
}

// The base is just the first part of a join, so any absolute part replaces it.
std::string resolve(const std::vector<std::string>& parts, std::string_view base) {
  std::vector<std::string> all{std::string(base)};
  all.insert(all.end(), parts.begin(), parts.end());
  return join(all);
}

Result<std::string> basename(std::string_view path, std::optional<std::string_view> ext) {
  const auto name = last_component(path);
  if (!name) return fail("path has no last component");
  // The ending is compared as plain text, dot included, and is cut only from a longer name: ".txt"
  // with the ending ".txt" stays whole.
  if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext)) {
    return std::string(name->substr(0, name->size() - ext->size()));
  }
  return std::string(*name);
}

Result<std::string> dirname(std::string_view path) {
  if (!last_component(path)) return fail("path has no parent");
  auto rest = without_trailing_slashes(path);
  const auto slash = rest.rfind('/');
  if (slash == std::string_view::npos) return std::string(".");
  // "a//b" leaves "a/" here, so the remaining slashes go too; "/a" leaves nothing, which stands
  // for the root.
  rest = rest.substr(0, slash);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  return rest.empty() ? std::string("/") : std::string(rest);
}

Result<std::string> extname(std::string_view path) {
  const auto name = last_component(path);
  if (!name) return fail("path has no last component");
  const auto dot = name->rfind('.');
  // A dot at the start marks a hidden file, not an extension, so ".profile" fails here. The last
  // dot of ".." is at index 1 and needs its own test.
  if (dot == std::string_view::npos || dot == 0 || *name == "..") {
    return fail("path does not have an extension");
  }
  return std::string(name->substr(dot + 1));
}

}  // namespace fw::paths
