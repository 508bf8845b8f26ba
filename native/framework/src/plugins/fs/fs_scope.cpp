// Deciding the paths of file-system commands against the call's scope.
#include "fs_internal.h"
#include "fw/glob.h"

namespace fw::fs_detail {
namespace {

std::unexpected<std::string> forbidden(const std::string& shown) {
  return fail("forbidden path: " + shown);
}

}  // namespace

PathScope call_scope(const State& state, const Call& call, PathAccess access) {
  auto allow = path_patterns(call.scope().allow);
  auto deny = path_patterns(call.scope().deny);
  if (const auto* grants = state.host.grants) {
    auto chosen = grants->allow_patterns(call.window_label(), access);
    allow.insert(allow.end(), chosen.begin(), chosen.end());
    if (access == PathAccess::Write) {
      auto kept = grants->deny_patterns();
      deny.insert(deny.end(), kept.begin(), kept.end());
    }
  }
  return PathScope(allow, deny, state.variables);
}

Status movable(const State& state, const std::filesystem::path& real, const std::string& shown) {
  // Moving the application's folder (or one above it) away and another into its place would
  // swap in tools of a page's making.
  if (state.host.grants && state.host.grants->holds_protected(real)) return forbidden(shown);
  return {};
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
