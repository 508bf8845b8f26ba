#pragma once
// The app command group: the package name and version of the program, and the version of this
// framework layer.
#include "fw/plugin.h"

namespace fw {

inline constexpr const char* kFrameworkVersion = "1.0.0";

class AppInfoPlugin : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  bool handle(App& app, std::string_view command, Call& call) override;
};

}  // namespace fw
