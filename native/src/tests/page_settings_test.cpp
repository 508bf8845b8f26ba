// What pages get of the installation settings at document start, and that the content-security
// policy admits every address among them.
#include "page_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embedded_config.h"
#include "fw/csp_template.h"

namespace vantorel {
namespace {

using nlohmann::json;

// The program's own origin, from which the library address is formed when no content server is
// set.
constexpr std::string_view kPageOrigin = "vtl://localhost";

// Every setting a page value comes from, each on a host of its own, plus service keys that must
// stay out of the pages.
const json kFullInstallation = json::parse(R"({
  "endpoints": {
    "hosted_database": "https://db.example",
    "analytics": "https://signals.example/v2/",
    "event_collector": "https://collector.example/",
    "content_server": "https://cdn.example/tools",
    "connectivity_probe": "https://probe.example",
    "community_chat": "https://chat.example/invite",
    "product_website": "https://product.example",
    "page_analytics": "https://visits.example/api/event",
    "ai_text": "https://text.example/",
    "ip_geolocation": "https://where.example/json",
    "video_platform_web": "https://videos.example/"
  },
  "video_platform": {"domain": "videos.example", "share_id": "AbCdEfGh12345678"},
  "analytics": {"app_id": "0A1B2C3D-0000-4000-8000-00000000ABCD"},
  "error_reporting": {"dsn": "https://publickey@o7.errors.example/42"},
  "page_analytics": {"site_id": "vantorel.example"},
  "support": {"email": "help@product.example", "system_report_sender": "system@product.example"},
  "special_user_names": ["ada", "", 7, "grace"],
  "libraries": {"digests": {
    "magick": "C11CBC3BDC52B8B542C482B28A644DBF97BD88A5187E7BF5B59C63F0CEE7B3F4",
    "short": "c11cbc3b",
    "not-hex": "g11cbc3bdc52b8b542c482b28a644dbf97bd88a5187e7bf5b59c63f0cee7b3f4",
    "number": 7
  }},
  "constants": {"OPEN_API_KEY": "sk-secret-text", "SUPABASE_ANON_KEY": "eyJ.secret.jwt"}
})");

TEST(PageSettings, EachNameTakesItsInstallationSetting) {
  EXPECT_EQ(page_settings(fw::InstallationSettings(kFullInstallation), kPageOrigin),
            json::parse(R"({
    "SUPABASE_URL": "https://db.example",
    "TELEMETRY_DECK_ID": "0A1B2C3D-0000-4000-8000-00000000ABCD",
    "TELEMETRY_TARGET": "https://signals.example/v2/",
    "TELEGRAM_EVENT_URL": "https://collector.example/app/vantorelEvent",
    "LIBRARY_CDN": "https://cdn.example/tools/libraries",
    "CONNECTIVITY_PROBE_URL": "https://probe.example",
    "ERROR_REPORTING_DSN": "https://publickey@o7.errors.example/42",
    "PRODUCT_WEBSITE": "https://product.example",
    "PAGE_ANALYTICS_ENDPOINT": "https://visits.example/api/event",
    "PAGE_ANALYTICS_SITE_ID": "vantorel.example",
    "SUPPORT_EMAIL": "help@product.example",
    "SYSTEM_REPORT_EMAIL": "system@product.example",
    "COMMUNITY_CHAT_URL": "https://chat.example/invite",
    "VIDEO_PLATFORM_DOMAIN": "videos.example",
    "VIDEO_PLATFORM_EMBED": "https://videos.example/embed",
    "VIDEO_PLATFORM_SHARE_ID": "AbCdEfGh12345678",
    "AI_TEXT_URL": "https://text.example/v1/chat/completions",
    "IP_GEOLOCATION_URL": "https://where.example/json",
    "SPECIAL_USER_NAMES": ["ada", "grace"],
    "LIBRARY_DIGESTS": {"magick": "c11cbc3bdc52b8b542c482b28a644dbf97bd88a5187e7bf5b59c63f0cee7b3f4"}
  })"));
}

// A value of the wrong type or an empty text is treated like an absent one: its name is left out,
// not passed on as null or empty, and the other settings are unaffected.
TEST(PageSettings, AbsentOrUnusableSettingsAreLeftOut) {
  struct Case {
    const char* what;
    json installation;
    json expected;
  };
  // Each row lists only what differs from the two entries that are present in any case.
  const Case cases[] = {
      {"nothing configured", json::object(), json::object()},
      {"empty, non-text and wrongly nested values",
       json::parse(R"({"endpoints": {"hosted_database": "", "analytics": 42,
                                     "content_server": null, "event_collector": ["x"]},
                       "analytics": "not an object",
                       "special_user_names": "ada",
                       "error_reporting": {"dsn": {"url": "https://x"}}})"),
       json::object()},
      {"only some services",
       json::parse(R"({"endpoints": {"connectivity_probe": "http://127.0.0.1:9/"},
                       "page_analytics": {"site_id": "site"}})"),
       json::parse(R"({"CONNECTIVITY_PROBE_URL": "http://127.0.0.1:9/",
                       "PAGE_ANALYTICS_SITE_ID": "site"})")},
      {"a base address given with several trailing slashes",
       json::parse(R"({"endpoints": {"content_server": "http://127.0.0.1:8080//"}})"),
       json::parse(R"({"LIBRARY_CDN": "http://127.0.0.1:8080/libraries"})")},
      {"digests that are no object of names", json::parse(R"({"libraries": {"digests": ["x"]}})"),
       json::object()},
  };
  for (const auto& c : cases) {
    // Without a content server the pages fetch the archives the program serves itself.
    auto expected = json::parse(R"({"LIBRARY_CDN": "vtl://localhost/libraries",
                                    "LIBRARY_DIGESTS": {}})");
    expected.update(c.expected);
    EXPECT_EQ(page_settings(fw::InstallationSettings(c.installation), kPageOrigin), expected)
        << c.what;
  }
}

// Two checks for each key: its name must not be a setting, and its text must not occur anywhere in
// the serialized values, which also catches a key passed on under another name.
TEST(PageSettings, ServiceKeysNeverReachThePages) {
  const auto values = page_settings(fw::InstallationSettings(kFullInstallation), kPageOrigin);
  const auto text = values.dump();
  for (const auto& [name, key] : kFullInstallation["constants"].items()) {
    EXPECT_FALSE(values.contains(name)) << name;
    EXPECT_EQ(text.find(key.get<std::string>()), std::string::npos) << name;
  }
}

// Policy and page values are made from the same settings, so an address added to the pages without
// a matching policy entry fails here.
TEST(PageSettings, ThePolicyAdmitsEveryAddressThePagesConnectTo) {
  const fw::InstallationSettings settings(kFullInstallation);
  const auto config = json::parse(kAppConfig);
  auto policy = fw::resolve_csp(config.at("security").at("csp"), settings);
  ASSERT_TRUE(policy) << policy.error();
  // The connect-src directive governs what scripts may fetch or open a connection to.
  const auto directive = std::find_if(policy->begin(), policy->end(),
                                      [](const auto& d) { return d.name == "connect-src"; });
  ASSERT_NE(directive, policy->end());
  const auto& admitted = directive->sources;

  const auto values = page_settings(settings, kPageOrigin);
  int addresses = 0;
  // Walks the table the page values are made from, so a new entry is checked without a change here
  // unless it is excepted below.
  for (const auto& source : page_setting_sources()) {
    // Pages only mark their requests to the product's web site, hand the chat link to the
    // browser and show the video player in a frame; they never connect to any of them.
    if (source.name == "PRODUCT_WEBSITE" || source.name == "COMMUNITY_CHAT_URL" ||
        source.name == "VIDEO_PLATFORM_EMBED") {
      continue;
    }
    // Both calls throw on a missing name or a value that is no text, so with the full installation
    // each source checked here must yield a text.
    const auto value = values.at(std::string(source.name)).get<std::string>();
    const auto origin = fw::origin_of(value);
    if (!origin) continue;  // an identifier, not an address
    ++addresses;
    EXPECT_NE(std::find(admitted.begin(), admitted.end(), *origin), admitted.end())
        << source.name << " -> " << *origin << " is not in connect-src";
  }
  // Guards the loop itself: if addresses were no longer recognized, they would be skipped as
  // identifiers and nothing would be compared. The nine are the database, telemetry, event,
  // library, probe, error reporting, page analytics, text and geolocation addresses.
  EXPECT_EQ(addresses, 9);
  // The preview frame's player lies where the frame policy admits.
  const auto frames = std::find_if(policy->begin(), policy->end(),
                                   [](const auto& d) { return d.name == "frame-src"; });
  ASSERT_NE(frames, policy->end());
  const auto player = fw::origin_of(values.at("VIDEO_PLATFORM_EMBED").get<std::string>());
  ASSERT_TRUE(player);
  EXPECT_NE(std::find(frames->sources.begin(), frames->sources.end(), *player),
            frames->sources.end());
  // The error reporter is admitted by its host; the key in the address stays out of the header.
  for (const auto& admitted_source : admitted) {
    // The configured address carries the key as its user part, before the @, and the policy entry
    // must be formed without that part.
    EXPECT_EQ(admitted_source.find("publickey"), std::string::npos) << admitted_source;
  }
}

}  // namespace
}  // namespace vantorel
