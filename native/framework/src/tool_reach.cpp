// Where a window's pages may name paths for tool programs: the same places its file-system
// commands reach, so a tool can never read or write what the window itself could not.
#include "fw/app.h"
#include "fw/gate.h"
#include "fw/plugins/path_plugin.h"

namespace fw {
namespace {

// The file-system commands whose reach a tool's paths share.
constexpr std::string_view kReadKey = "plugin:fs|read_file";
constexpr std::string_view kWriteKey = "plugin:fs|write_file";

}  // namespace

ToolPathDecider App::tool_reach(const std::string& label) const {
  const Gate gate(context_.acl);
  const auto variables = scope_variables(base_directories(folders_));
  const auto scope_for = [&](std::string_view key, PathAccess access) {
    // The engine's own scratch files live in the private temporary folder, which every window
    // with a tool may use even without writing files itself.
    std::vector<std::string> allow{"$TEMP/**"};
    std::vector<std::string> deny;
    if (auto granted = gate.decide(key, label, true)) {
      auto more = path_patterns(granted->allow);
      allow.insert(allow.end(), more.begin(), more.end());
      deny = path_patterns(granted->deny);
    }
    auto chosen = grants_.allow_patterns(label, access);
    allow.insert(allow.end(), chosen.begin(), chosen.end());
    if (access == PathAccess::Write) {
      auto kept = grants_.deny_patterns();
      deny.insert(deny.end(), kept.begin(), kept.end());
    }
    return std::make_shared<const PathScope>(allow, deny, variables);
  };
  auto read = scope_for(kReadKey, PathAccess::Read);
  auto write = scope_for(kWriteKey, PathAccess::Write);
  return [read, write](const std::filesystem::path& path, PathAccess access) {
    return (access == PathAccess::Read ? read : write)->check(path.native());
  };
}

}  // namespace fw
