#include "page_settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "commands/archive_digests.h"

namespace vantorel {
namespace {

constexpr std::array kSources = {
    PageSettingSource{"SUPABASE_URL", "endpoints.hosted_database"},
    PageSettingSource{"TELEMETRY_DECK_ID", "analytics.app_id"},
    PageSettingSource{"TELEMETRY_TARGET", "endpoints.analytics"},
    PageSettingSource{"TELEGRAM_EVENT_URL", "endpoints.event_collector", "/app/vantorelEvent"},
    // A deployment's own server; else the archives the installation ships.
    PageSettingSource{"LIBRARY_CDN", "endpoints.content_server", "/libraries", "/libraries"},
    PageSettingSource{"CONNECTIVITY_PROBE_URL", "endpoints.connectivity_probe"},
    // The policy takes this service's origin from the client address itself (its user part,
    // the public key, left out), so there is no second setting to keep in step.
    PageSettingSource{"ERROR_REPORTING_DSN", "error_reporting.dsn"},
    PageSettingSource{"PRODUCT_WEBSITE", "endpoints.product_website"},
    PageSettingSource{"PAGE_ANALYTICS_ENDPOINT", "endpoints.page_analytics"},
    PageSettingSource{"PAGE_ANALYTICS_SITE_ID", "page_analytics.site_id"},
    PageSettingSource{"SUPPORT_EMAIL", "support.email"},
    PageSettingSource{"SYSTEM_REPORT_EMAIL", "support.system_report_sender"},
    // Opened in the user's browser, never requested by a page.
    PageSettingSource{"COMMUNITY_CHAT_URL", "endpoints.community_chat"},
    // The video platform as the download tools know it: the domain their address fields take,
    // the embedded player the preview frame shows (below the address the frame policy admits)
    // and the share identifier the preview passes along.
    PageSettingSource{"VIDEO_PLATFORM_DOMAIN", "video_platform.domain"},
    PageSettingSource{"VIDEO_PLATFORM_EMBED", "endpoints.video_platform_web", "/embed"},
    PageSettingSource{"VIDEO_PLATFORM_SHARE_ID", "video_platform.share_id"},
    // The AI text service's chat completions; its key is a service key, never among these.
    PageSettingSource{"AI_TEXT_URL", "endpoints.ai_text", "/v1/chat/completions"},
    // Answers the caller's country as JSON; the whole address is the setting.
    PageSettingSource{"IP_GEOLOCATION_URL", "endpoints.ip_geolocation"},
};

// Lists of texts, by page name and setting.
constexpr std::array kListSources = {
    PageSettingSource{"SPECIAL_USER_NAMES", "special_user_names"},
};

// The non-empty texts of the list at `dotted_path`; nothing when the setting is no list.
std::optional<nlohmann::json> text_list(const nlohmann::json& settings,
                                        std::string_view dotted_path) {
  std::string pointer = "/" + std::string(dotted_path);
  std::replace(pointer.begin(), pointer.end(), '.', '/');
  const nlohmann::json::json_pointer at(pointer);
  if (!settings.contains(at) || !settings.at(at).is_array()) return std::nullopt;
  auto texts = nlohmann::json::array();
  for (const auto& item : settings.at(at)) {
    if (item.is_string() && !item.get<std::string>().empty()) texts.push_back(item);
  }
  return texts;
}

}  // namespace

std::span<const PageSettingSource> page_setting_sources() {
  return kSources;
}

nlohmann::json page_settings(const fw::InstallationSettings& settings,
                             std::string_view page_origin) {
  auto values = nlohmann::json::object();
  for (const auto& source : kSources) {
    auto value = settings.text(source.setting);
    if (!value) {
      if (!source.served_path.empty()) {
        values[std::string(source.name)] =
            std::string(page_origin) + std::string(source.served_path);
      }
      continue;
    }
    if (!source.path.empty()) {
      while (value->ends_with('/')) value->pop_back();
      *value += source.path;
    }
    values[std::string(source.name)] = std::move(*value);
  }
  for (const auto& source : kListSources) {
    if (auto list = text_list(settings.json(), source.setting)) {
      values[std::string(source.name)] = std::move(*list);
    }
  }
  auto digests = nlohmann::json::object();
  for (const auto& [name, digest] : archive_digests(settings)) digests[name] = digest;
  values["LIBRARY_DIGESTS"] = std::move(digests);
  return values;
}

}  // namespace vantorel
