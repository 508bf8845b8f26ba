#pragma once
// The global shortcut that toggles the tray panel.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

// Releases `old_hotkey` (when it is a shortcut registered before), then registers `hotkey` with
// a press handler that toggles the tray panel. Main thread.
fw::Status register_hotkey(fw::App& app, std::string_view hotkey,
                           std::optional<std::string> old_hotkey);

}  // namespace vantorel
