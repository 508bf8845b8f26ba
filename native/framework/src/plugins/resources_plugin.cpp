/*
 * Closes a resource by id for a page: the calling window's label goes along with the id to the
 * file plugin found at setup, and a refusal becomes an error.
 */
#include "fw/plugins/resources_plugin.h"

#include <fmt/format.h>

#include "fw/app.h"
#include "fw/plugins/fs_plugin.h"

namespace fw {

ResourcesPlugin::ResourcesPlugin() {
  commands_.add("close", Thread::Main, [this](const Call& call) -> Result<nlohmann::json> {
    const auto rid = FW_TRY(Args(call).get<ResourceId>("rid")).value;
    if (!files_ || !files_->close(call.window_label(), rid)) {
      return fail(fmt::format("invalid resource id {}", rid));
    }
    return nullptr;
  });
}

Status ResourcesPlugin::setup(App& app) {
  files_ = app.plugin<FsPlugin>();
  return {};
}

}  // namespace fw
