#pragma once
// What a tool run may take while it runs: its share of the cores, for the process runner's tool
// queue, and its memory and time limits. One row per program in tool_profiles.cpp.
#include <filesystem>

#include "fw/process.h"

namespace vantorel {

// Programs inside `library` (the tool library) are tool runs: most take one core, the encoders
// that spread over many take a share of them; quick reads (a container's headers, a video's
// first frame) never wait. Everything else starts at once, outside the queue.
fw::process::Runner::Cost tool_cost(std::filesystem::path library);

// The limits of a program inside `library` (its row, else those of the image programs), and of
// the picture converter among our own programs in `resource_bin`. Other programs of ours (the
// opener hands files to the user's applications, which inherit what it runs under) get none.
fw::process::Runner::LimitsOf tool_limits(std::filesystem::path library,
                                          std::filesystem::path resource_bin);

}  // namespace vantorel
