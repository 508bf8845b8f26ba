#pragma once
// Formats and details of a video-platform address; answered asynchronously.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_args.h"
#include "commands/video_platform_client.h"
#include "fw/app.h"
#include "fw/call.h"
#include "fw/result.h"
#include "fw/worker_pool.h"

namespace vantorel {

// Takes the call over and answers it from a worker when the platform has answered.
void get_video_info(fw::App& app, fw::Call&& call);

// The same with its parts given: argument and configuration errors are answered at once; the
// platform is asked on `workers`, so calls in flight are answered in the order they finish.
void start_video_info(fw::WorkerPool& workers, const fw::Result<VideoPlatformConfig>& config,
                      fw::Call&& call);

// The answer's text: {"formats":[...],"video_details":{...}}, compact, keys in byte order.
fw::Result<std::string> video_info_text(const VideoPlatformConfig& config, std::string_view url);

}  // namespace vantorel
