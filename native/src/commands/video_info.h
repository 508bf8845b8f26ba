#pragma once
// Formats and details of a video-platform address; answered asynchronously.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

// Takes the call over and answers it from a worker when the platform has answered.
void get_video_info(fw::App& app, fw::Call&& call);

}  // namespace vantorel
