#pragma once
// A small client of the video platform's information interface: one player request to the
// installation's configured address for a video id, plus the variants of the live-stream
// manifest when the answer names one. It never fetches the address the user pasted and never
// fetches or runs the platform's player code: formats whose address needs deciphering by that
// code are listed as they are, and the downloading tool resolves them.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands/net_transfer.h"
#include "fw/installation_settings.h"
#include "fw/result.h"

namespace vantorel {

inline constexpr const char* kVideoPlatformSetting = "endpoints.video_platform_info";

struct VideoPlatformConfig {
  std::string base;                       // "https://host[:port]", no trailing "/"
  nlohmann::json client;                  // the request's client description
  std::optional<std::string> user_agent;  // sent when set
  net::Limits limits;
};

// The address from kVideoPlatformSetting; "video_platform.client" and
// "video_platform.user_agent" replace the built-in client description when present.
fw::Result<VideoPlatformConfig> video_platform_config(const fw::InstallationSettings& settings);

struct VideoInfo {
  nlohmann::json formats = nlohmann::json::array();
  nlohmann::json details = nlohmann::json::object();
};

// What the player answer gives before the live manifest is read.
struct PlayerInfo {
  VideoInfo info;
  std::optional<std::string> hls_manifest_url;
  bool live = false;
};

// Checks the answer's playability and takes its formats and details: formats in camel case as
// given, each with hasVideo, hasAudio, isLive, isHLS and a height (null without pictures);
// details with lengthSeconds as a text of digits, "description" and "thumbnails" at the top.
fw::Result<PlayerInfo> read_player_answer(const nlohmann::json& answer);

// Pictures first, then by height and bitrate, highest first; ties keep the platform's order.
void sort_formats(nlohmann::json& formats);

class VideoPlatformClient {
 public:
  explicit VideoPlatformClient(VideoPlatformConfig config) : config_(std::move(config)) {}

  fw::Result<VideoInfo> full_info(const std::string& video_id) const;

 private:
  fw::Result<nlohmann::json> player(const std::string& video_id) const;
  void add_manifest_formats(const PlayerInfo& player, nlohmann::json& formats) const;

  VideoPlatformConfig config_;
};

}  // namespace vantorel
