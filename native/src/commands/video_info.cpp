#include "commands/video_info.h"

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

void start_video_info(fw::WorkerPool& workers, const fw::Result<VideoPlatformConfig>& config,
                      fw::Call&& call) {
  fw::Call owned = std::move(call);
  auto url = CommandArgs(owned.command(), owned.args()).text("url");
  if (!url) {
    owned.reject(std::move(url.error()));
    return;
  }
  if (!config) {
    owned.reject(config.error());
    return;
  }
  workers.post([owned = std::move(owned), url = std::move(*url), config = *config]() mutable {
    // Exactly one answer on every path: nothing may leave this task unanswered.
    try {
      auto text = video_info_text(config, url);
      if (text) {
        owned.resolve(nlohmann::json(std::move(*text)));
      } else {
        owned.reject(std::move(text.error()));
      }
    } catch (const std::exception& error) {
      owned.reject(error.what());
    } catch (...) {
      owned.reject("The video information could not be read");
    }
  });
}

void get_video_info(fw::App& app, fw::Call&& call) {
  const auto& settings = app.context().settings;
  start_video_info(app.workers(),
                   video_platform_config(settings ? *settings : fw::InstallationSettings()),
                   std::move(call));
}

}  // namespace vantorel
