#pragma once
// The global shortcut that toggles the tray panel.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> register_hotkey_command(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
