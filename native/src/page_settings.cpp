#include "page_settings.h"

#include <array>
#include <string>

namespace vantorel {
namespace {

constexpr std::array kSources = {
    PageSettingSource{"SUPABASE_URL", "endpoints.hosted_database"},
    PageSettingSource{"TELEMETRY_DECK_ID", "analytics.app_id"},
    PageSettingSource{"TELEMETRY_TARGET", "endpoints.analytics"},
    PageSettingSource{"TELEGRAM_EVENT_URL", "endpoints.event_collector", "/app/vantorelEvent"},
    PageSettingSource{"LIBRARY_CDN", "endpoints.content_server", "/libraries"},
    PageSettingSource{"CONNECTIVITY_PROBE_URL", "endpoints.connectivity_probe"},
    // The policy takes this service's origin from the client address itself (its user part,
    // the public key, left out), so there is no second setting to keep in step.
    PageSettingSource{"ERROR_REPORTING_DSN", "error_reporting.dsn"},
    PageSettingSource{"PRODUCT_WEBSITE", "endpoints.product_website"},
    PageSettingSource{"PAGE_ANALYTICS_ENDPOINT", "endpoints.page_analytics"},
    PageSettingSource{"PAGE_ANALYTICS_SITE_ID", "page_analytics.site_id"},
};

}  // namespace

std::span<const PageSettingSource> page_setting_sources() {
  return kSources;
}

nlohmann::json page_settings(const fw::InstallationSettings& settings) {
  auto values = nlohmann::json::object();
  for (const auto& source : kSources) {
    auto value = settings.text(source.setting);
    if (!value) continue;
    if (!source.path.empty()) {
      while (value->ends_with('/')) value->pop_back();
      *value += source.path;
    }
    values[std::string(source.name)] = std::move(*value);
  }
  return values;
}

}  // namespace vantorel
