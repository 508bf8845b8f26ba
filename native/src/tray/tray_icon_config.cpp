// The tray icon as the program's configuration describes it.
#include <nlohmann/json.hpp>

#include "embedded_config.h"
#include "tray/tray_events.h"

namespace vantorel {

fw::Status install_tray_icon(fw::App& app) {
  const auto config = nlohmann::json::parse(kAppConfig, nullptr, false);
  if (!config.is_object() || !config.contains("trayIcon")) return {};
  auto options = fw::parse_tray_icon_options(config["trayIcon"]);
  if (!options) return fw::fail(options.error());
  return app.set_tray_icon(*options);
}

}  // namespace vantorel
