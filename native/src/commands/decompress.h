#pragma once
// Unpacks a tool archive into the tool library.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

// `dst` must lie inside <app data>/lib (created when missing); see commands/archive_unpacker.h.
fw::Result<nlohmann::json> decompress(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
