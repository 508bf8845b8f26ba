#include "fw/plugins/autostart_plugin.h"

#include <system_error>

#include "fw/app.h"
#include "fw/log.h"

namespace fw {

Status AutostartPlugin::setup(App& app) {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    // Not fatal: the program runs on, only `enable` cannot name it.
    log::warn("fw::autostart", "cannot find the program's own path: " + error.message());
    program.clear();
  }
  // The configuration folder is the parent of the application's own folder in it.
  entry_ = std::make_shared<const AutostartEntry>(
      app.folders().app_config.parent_path() / "autostart", app.context().identity.identifier,
      app.context().package.name, program.string());
  return {};
}

bool AutostartPlugin::handle(App& app, std::string_view command, Call& call) {
  if (command != "enable" && command != "disable" && command != "is_enabled") return false;
  // Disk work stays off the window thread.
  app.workers().post(
      [entry = entry_, command = std::string(command), call = std::move(call)]() mutable {
        if (command == "is_enabled") {
          call.resolve(entry->enabled());
          return;
        }
        auto done = command == "enable" ? entry->enable() : entry->disable();
        if (done) {
          call.resolve(nullptr);
        } else {
          call.reject(done.error());
        }
      });
  return true;
}

}  // namespace fw
