#pragma once
// The window command group: show, hide, focus, size, title, effects, dragging and closing of a
// window by label. Every command takes an optional `label`; without it, the calling window.
#include "fw/plugin.h"

namespace fw {

class WindowPlugin : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(App& app, std::string_view command, Call& call) override;
};

}  // namespace fw
