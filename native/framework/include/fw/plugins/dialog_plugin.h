#pragma once
// The dialog command group: message boxes (ask, confirm, message) modal to the calling window,
// and the file chooser for opening files or folders and for saving. Every dialog runs without
// holding up the loop; the page's call is answered when the user has chosen.
#include <string>
#include <string_view>

#include "fw/plugin.h"

namespace fw {

// The chooser pattern for a file extension: matches it in any letter case ("png" gives
// "*.[pP][nN][gG]"); "*" matches every file.
std::string extension_pattern(std::string_view extension);

class DialogPlugin : public Plugin {
 public:
  DialogPlugin();
  std::string_view name() const override { return "dialog"; }
  Status setup(App& app) override;

 private:
  App* app_ = nullptr;
};

}  // namespace fw
