#pragma once
// Unpacks a tool archive into the tool library.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

// `dst` must be a folder directly inside <app data>/lib (created when missing), and the
// archive at `source` one whose SHA-256 the installation lists for that folder's name
// (commands/archive_digests.h). The unpack replaces the folder whole (commands/archive_unpacker.h).
fw::Result<nlohmann::json> decompress(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
