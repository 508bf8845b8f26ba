#pragma once
// The resources command group: `close` {rid} ends a resource the calling window made (an open
// file, a line reader or a watch of the file-system plugin) before the window itself goes.
#include "fw/plugin.h"

namespace fw {

class FsPlugin;

class ResourcesPlugin : public Plugin {
 public:
  ResourcesPlugin();
  std::string_view name() const override { return "resources"; }
  Status setup(App& app) override;

 private:
  FsPlugin* files_ = nullptr;
};

}  // namespace fw
