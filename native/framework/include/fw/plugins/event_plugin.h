#pragma once
// The event command group beside the broadcast `emit` that the application answers itself:
// `emit_to` delivers to one window only; `listen` and `unlisten` keep the ids of a page's
// listeners (the page filters deliveries by name itself, every emit reaches every window).
#include <cstdint>

#include "fw/plugin.h"

namespace fw {

class EventPlugin : public Plugin {
 public:
  std::string_view name() const override { return "event"; }
  bool handle(App& app, std::string_view command, Call& call) override;

 private:
  std::uint64_t next_listener_id_ = 1;
};

}  // namespace fw
