#include "fw/plugins/app_info_plugin.h"

#include "fw/app.h"

namespace fw {

AppInfoPlugin::AppInfoPlugin() {
  commands_
      .add("name", Thread::Main, [this](const Call&) -> Result<nlohmann::json> { return name_; })
      .add("version", Thread::Main,
           [this](const Call&) -> Result<nlohmann::json> { return version_; })
      .add("framework_version", Thread::Main,
           [](const Call&) -> Result<nlohmann::json> { return kFrameworkVersion; })
      // Showing and hiding the whole application, its theme and a default window icon belong
      // to a dock and a menu bar this desktop does not have.
      .add_unsupported("default_window_icon")
      .add_unsupported("hide")
      .add_unsupported("set_theme")
      .add_unsupported("show");
}

Status AppInfoPlugin::setup(App& app) {
  name_ = app.context().package.name;
  version_ = app.context().package.version.text;
  return {};
}

}  // namespace fw
