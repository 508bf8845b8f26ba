#pragma once
// Lets a window without a title bar be dragged by its page's background.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> make_movable_by_background(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
