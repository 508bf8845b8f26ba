#pragma once
// The user's locale as the pages expect it.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> get_locale(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
