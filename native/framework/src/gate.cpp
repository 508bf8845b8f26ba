#include "fw/gate.h"

#include <fnmatch.h>

#include <set>

namespace fw {
namespace {

// Labels are matched as file names are: "*", "?" and classes, "*" crossing anything.
bool any_matches(const std::vector<std::string>& patterns, const std::string& label) {
  for (const auto& pattern : patterns) {
    if (fnmatch(pattern.c_str(), label.c_str(), 0) == 0) return true;
  }
  return false;
}

bool applies(const AclGrant& grant, const std::string& label, bool local) {
  // A grant for remote pages would need address patterns; the tables have none, so only
  // local grants can ever match, and only for local pages.
  if (!grant.local || !local) return false;
  return any_matches(grant.windows, label) || any_matches(grant.webviews, label);
}

std::string_view group_of(std::string_view key) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!key.starts_with(kPrefix)) return {};
  key.remove_prefix(kPrefix.size());
  return key.substr(0, key.find('|'));
}

void append(CommandScope& to, const CommandScope& from) {
  to.allow.insert(to.allow.end(), from.allow.begin(), from.allow.end());
  to.deny.insert(to.deny.end(), from.deny.begin(), from.deny.end());
}

}  // namespace

std::string acl_refusal(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

Result<CommandScope> Gate::decide(std::string_view key, std::string_view window_label,
                                  bool local) const {
  if (!tables_) return fail(acl_refusal(key));
  const std::string label(window_label);

  if (auto denied = tables_->denied.find(key); denied != tables_->denied.end()) {
    for (const auto& grant : denied->second) {
      if (applies(grant, label, local)) return fail(acl_refusal(key));
    }
  }
  const auto allowed = tables_->allowed.find(key);
  if (allowed == tables_->allowed.end()) return fail(acl_refusal(key));

  bool matched = false;
  std::set<std::size_t> taken;
  CommandScope scope;
  for (const auto& grant : allowed->second) {
    if (!applies(grant, label, local)) continue;
    matched = true;
    // The parser guarantees every number names a scope.
    if (grant.scope && taken.insert(*grant.scope).second) {
      append(scope, tables_->scopes[*grant.scope - 1].entries);
    }
  }
  if (!matched) return fail(acl_refusal(key));
  if (auto global = tables_->global.find(group_of(key)); global != tables_->global.end()) {
    append(scope, global->second);
  }
  return scope;
}

}  // namespace fw
