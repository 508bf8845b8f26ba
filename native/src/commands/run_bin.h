#pragma once
// Runs one tool program with an argument list and answers its two outputs.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> run_bin(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
