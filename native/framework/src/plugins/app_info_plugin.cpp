#include "fw/plugins/app_info_plugin.h"

#include "fw/app.h"

namespace fw {

bool AppInfoPlugin::handle(App& app, std::string_view command, Call& call) {
  const auto& package = app.context().package;
  if (command == "name") {
    call.resolve(package.name);
  } else if (command == "version") {
    call.resolve(package.version.text);
  } else if (command == "framework_version") {
    call.resolve(kFrameworkVersion);
  } else {
    return false;
  }
  return true;
}

}  // namespace fw
