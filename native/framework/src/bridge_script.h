#pragma once
#include <string>
#include <string_view>

namespace fw {

inline constexpr const char* kBridgeHandlerName = "fw";

// The page half of the command bridge, injected at document start into the top frame only.
// The token never leaves the script's closure, so a frame of another origin that reaches the
// message handler directly cannot forge a call.
std::string bridge_script(std::string_view window_label, std::string_view token);

// Script that hands one event to the page's listeners.
std::string event_delivery_script(const std::string& name_json, const std::string& payload_json);

}  // namespace fw
