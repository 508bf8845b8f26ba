#pragma once
// The variant streams of an HLS master playlist, described like the platform's own formats.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// One format per "#EXT-X-STREAM-INF" entry: mimeType ("video/ts; codecs=\"a, b\""), bitrate,
// width, height (null without a resolution), fps, url (resolved against `manifest_url`),
// hasVideo, hasAudio, isLive, isHLS. A text that is no playlist gives nothing.
std::vector<nlohmann::json> hls_formats(std::string_view manifest, const std::string& manifest_url,
                                        bool live);

}  // namespace vantorel
