// Deciding the paths of file-system commands against the call's scope.
#include "fs_internal.h"
#include "fw/glob.h"

namespace fw::fs_detail {
namespace {

std::vector<std::string> patterns(const std::vector<json>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (entry.is_string()) {
      out.push_back(entry.get<std::string>());
    } else if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
      out.push_back(entry["path"].get<std::string>());
    }
  }
  return out;
}

std::unexpected<std::string> forbidden(const std::string& shown) {
  return fail("forbidden path: " + shown);
}

}  // namespace

PathScope call_scope(const CommandScope& scope, const PathScope::Variables& variables) {
  return PathScope(patterns(scope.allow), patterns(scope.deny), variables);
}

bool matches(const PathScope& scope, std::string_view resolved) {
  for (const auto& pattern : scope.deny_patterns()) {
    if (glob_match(pattern, resolved)) return false;
  }
  for (const auto& pattern : scope.allow_patterns()) {
    if (glob_match(pattern, resolved)) return true;
  }
  return false;
}

Result<std::filesystem::path> allowed(const PathScope& scope, const std::string& shown) {
  auto checked = scope.check(shown);
  if (!checked) return forbidden(shown);
  return std::move(*checked);
}

Result<std::filesystem::path> allowed_entry(const PathScope& scope, const std::string& shown) {
  // Where the entry leads must be allowed as well: a link may not make an outside file, or a
  // file in a hidden folder, look like one of the scope.
  auto target = allowed(scope, shown);
  if (!target) return target;
  // No ".." is left (the check refused those), so folding the text changes no meaning.
  const auto normal = paths::normalize(shown);
  if (normal == "/") return target;
  const auto parent = paths::dirname(normal);
  const auto name = paths::basename(normal);
  if (!parent || !name) return forbidden(shown);
  auto folder = resolve_existing_prefix(*parent);
  if (!folder) return forbidden(shown);
  auto location = *folder / *name;
  if (!matches(scope, location.native())) return forbidden(shown);
  return location;
}

}  // namespace fw::fs_detail
