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

AutostartPlugin::AutostartPlugin() {
  // Disk work stays off the window thread.
  commands_
      .add("enable", Thread::Worker,
           [this](const Call&) -> Result<nlohmann::json> {
             FW_TRY(entry_->enable());
             return nullptr;
           })
      .add("disable", Thread::Worker,
           [this](const Call&) -> Result<nlohmann::json> {
             FW_TRY(entry_->disable());
             return nullptr;
           })
      .add("is_enabled", Thread::Worker,
           [this](const Call&) -> Result<nlohmann::json> { return entry_->enabled(); });
}

}  // namespace fw
