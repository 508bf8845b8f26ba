#include "fw/plugins/store_plugin.h"

#include "fw/app.h"

namespace fw {

Status StorePlugin::setup(App& app) {
  resources_ = std::make_shared<StoreResources>(
      app.folders().app_data,
      [&app](std::move_only_function<void()> task) { app.workers().post(std::move(task)); });
  return {};
}

bool StorePlugin::handle(App& app, std::string_view command, Call& call) {
  (void)app;
  return resources_ && resources_->handle(command, call);
}

}  // namespace fw
