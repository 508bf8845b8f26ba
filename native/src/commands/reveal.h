#pragma once
// Shows files selected in the file manager.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> highlight_files_in_finder(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
