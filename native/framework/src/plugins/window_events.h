#pragma once
// Hands one event to the listeners of a single window's page, bypassing the broadcast.
#include <nlohmann/json.hpp>
#include <string>

#include "../bridge_script.h"
#include "fw/window.h"

namespace fw {

inline void deliver_to_window(Window& window, const std::string& name,
                              const nlohmann::json& payload) {
  // ensure_ascii keeps both literals valid JavaScript; invalid UTF-8 is replaced, not thrown.
  window.evaluate(
      event_delivery_script(nlohmann::json(name).dump(-1, ' ', true),
                            payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)));
}

}  // namespace fw
