#pragma once
// Formats and details of a video-platform address; answered asynchronously.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/video_platform_client.h"
#include "fw/result.h"

namespace vantorel {

// The answer's text: {"formats":[...],"video_details":{...}}, compact, keys in byte order.
fw::Result<std::string> video_info_text(const VideoPlatformConfig& config, std::string_view url);

}  // namespace vantorel
