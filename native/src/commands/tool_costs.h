#pragma once
// What a tool run takes of the cores while it runs, for the process runner's tool queue.
#include <filesystem>

#include "fw/process.h"

namespace vantorel {

// Programs inside `library` (the tool library) are tool runs: most take one core, the encoders
// that spread over many take a share of them (the table in tool_costs.cpp). Everything else
// starts at once, outside the queue.
fw::process::Runner::Cost tool_cost(std::filesystem::path library);

}  // namespace vantorel
