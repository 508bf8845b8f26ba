#pragma once
// The window command group: show, hide, focus, size, title, effects, dragging and closing of a
// window by label. Every command takes an optional `label`; without it, the calling window.
#include "fw/plugin.h"

namespace fw {

class WindowPlugin : public Plugin {
 public:
  WindowPlugin();
  std::string_view name() const override { return "window"; }
  Status setup(App& app) override;

 private:
  App* app_ = nullptr;
};

}  // namespace fw
