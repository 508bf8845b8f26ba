#pragma once
// The computer's model name for usage signals.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> get_mac_device_model(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
