/*
 * Decides whether the window behind a call may read a path, and answers the path that the scope
 * check gives back. The gate's decision for the read_file command supplies allow and deny
 * patterns, and the window's own read grants extend the allow list.
 */
#include "commands/window_files.h"

#include <vector>

#include "fw/app.h"
#include "fw/context.h"
#include "fw/gate.h"
#include "fw/path_scope.h"
#include "fw/plugins/path_plugin.h"

namespace vantorel {

fw::Result<std::filesystem::path> readable_by_window(const fw::Services& services,
                                                     const fw::Call& call,
                                                     const std::string& path) {
  // Both refusals share this text, so the caller cannot tell which step said no.
  const auto forbidden = [&] { return fw::fail("forbidden path: " + path); };
  const bool local = call.origin() == services.context.schemes.page + "://localhost";
  const auto scope =
      fw::Gate(services.context.acl).decide("plugin:fs|read_file", call.window_label(), local);
  // A refusal by the gate is final: the user's grants are not consulted after it.
  if (!scope) return forbidden();
  auto allow = fw::path_patterns(scope->allow);
  // What the user chose for the window is the window's to read as well.
  if (services.app) {
    auto chosen = services.app->grants().allow_patterns(call.window_label(), fw::PathAccess::Read);
    allow.insert(allow.end(), chosen.begin(), chosen.end());
  }
  const fw::PathScope files(allow, fw::path_patterns(scope->deny),
                            fw::scope_variables(fw::base_directories(services.folders)));
  auto checked = files.check(path);
  if (!checked) return forbidden();
  return std::move(*checked);
}

}  // namespace vantorel
