#pragma once
// The event command group: `emit` is a broadcast to every window and native listener;
// `emit_to` delivers to one window only; `listen` and `unlisten` keep the ids of a page's
// listeners (the page filters deliveries by name itself, every emit reaches every window).
#include <cstdint>

#include "fw/plugin.h"

namespace fw {

class EventPlugin : public Plugin {
 public:
  EventPlugin();
  std::string_view name() const override { return "event"; }
  Status setup(App& app) override;

 private:
  App* app_ = nullptr;
  std::uint64_t next_listener_id_ = 1;
};

}  // namespace fw
