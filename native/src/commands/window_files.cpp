#include "commands/window_files.h"

#include <vector>

#include "fw/context.h"
#include "fw/gate.h"
#include "fw/path_scope.h"
#include "fw/plugins/path_plugin.h"

namespace vantorel {
namespace {

// Path entries of a scope: {"path": pattern} objects or plain patterns.
std::vector<std::string> patterns(const std::vector<nlohmann::json>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (entry.is_string()) out.push_back(entry.get<std::string>());
    if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
      out.push_back(entry["path"].get<std::string>());
    }
  }
  return out;
}

}  // namespace

fw::Result<std::filesystem::path> readable_by_window(const fw::Services& services,
                                                     const fw::Call& call,
                                                     const std::string& path) {
  const auto forbidden = [&] { return fw::fail("forbidden path: " + path); };
  const bool local = call.origin() == services.context.schemes.page + "://localhost";
  const auto scope =
      fw::Gate(services.context.acl).decide("plugin:fs|read_file", call.window_label(), local);
  if (!scope) return forbidden();
  const fw::PathScope files(patterns(scope->allow), patterns(scope->deny),
                            fw::scope_variables(fw::base_directories(services.folders)));
  auto checked = files.check(path);
  if (!checked) return forbidden();
  return std::move(*checked);
}

}  // namespace vantorel
