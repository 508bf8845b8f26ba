#include "commands/video_info.h"

#include "commands/registry.h"
#include "commands/video_id.h"

namespace vantorel {

fw::Result<std::string> video_info_text(const VideoPlatformConfig& config, std::string_view url) {
  // The address is used unchanged: no trimming, and it is never requested itself.
  auto id = video_id_from(url);
  if (!id) return fw::fail(id.error());
  auto info = VideoPlatformClient(config).full_info(*id);
  if (!info) return fw::fail(info.error());
  // nlohmann::json keeps object keys in a std::map, which orders them byte by byte.
  nlohmann::json document = {{"formats", std::move(info->formats)},
                             {"video_details", std::move(info->details)}};
  try {
    return document.dump();
  } catch (const nlohmann::json::exception& error) {
    return fw::fail(error.what());
  }
}

namespace {

// Each call is a task of its own: calls in flight are answered in the order they finish.
const Registered kVideoInfo("get_video_info", fw::Thread::Worker,
                            [](fw::Services& services,
                               const fw::Call& call) -> fw::Result<nlohmann::json> {
                              const auto url = FW_TRY(fw::Args(call).get<std::string>("url"));
                              const auto config = FW_TRY(video_platform_config(services.settings));
                              return FW_TRY(video_info_text(config, url));
                            });

}  // namespace

}  // namespace vantorel
