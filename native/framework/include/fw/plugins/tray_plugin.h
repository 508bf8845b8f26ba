#pragma once
// Tray icons built by pages. The program's own tray icon is native; no page builds one yet, so
// every page command of this group fails with "not supported on this platform: " and the
// command key rather than pretending to work.
#include <string_view>

#include "fw/plugin.h"

namespace fw {

class TrayPlugin : public Plugin {
 public:
  TrayPlugin();
  std::string_view name() const override { return "tray"; }
};

}  // namespace fw
