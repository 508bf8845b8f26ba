#pragma once
// The app command group: the package name and version of the program, and the version of this
// framework layer.
#include <string>

#include "fw/plugin.h"

namespace fw {

inline constexpr const char* kFrameworkVersion = "1.0.0";

class AppInfoPlugin : public Plugin {
 public:
  AppInfoPlugin();
  std::string_view name() const override { return "app"; }
  Status setup(App& app) override;

 private:
  std::string name_;
  std::string version_;
};

}  // namespace fw
