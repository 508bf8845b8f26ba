#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fw {

inline constexpr const char* kBridgeHandlerName = "fw";

// The page half of the command bridge, injected at document start into the top frame only.
// The token never leaves the script's closure, so a frame of another origin that reaches the
// message handler directly cannot forge a call. `page_settings` (a JSON object; anything else
// counts as empty) becomes the deep-frozen global `__FW_PAGE_SETTINGS__`, there before any page
// script runs, so pages read it synchronously and no page script can change what another sees.
std::string bridge_script(std::string_view window_label, std::string_view token,
                          const nlohmann::json& page_settings = nlohmann::json::object());

// Script that hands one event to the page's listeners.
std::string event_delivery_script(const std::string& name_json, const std::string& payload_json);

}  // namespace fw
