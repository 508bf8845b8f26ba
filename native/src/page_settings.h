#pragma once
// The installation's non-secret service settings as the pages know them by name. Each name
// comes from one installation setting, the same one the content-security policy takes that
// service's origin from, so a page never gets an address the policy does not admit.
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "fw/installation_settings.h"

namespace vantorel {

struct PageSettingSource {
  std::string_view name;     // what the pages ask for
  std::string_view setting;  // dotted path in the installation settings
  // Appended to the setting's value (without its trailing "/") where pages need a fixed path
  // below the configured base address.
  std::string_view path = {};
  // Where the program serves the service itself: without the setting, the page origin
  // followed by this path (a folder of the resource folder the page scheme serves).
  std::string_view served_path = {};
};

std::span<const PageSettingSource> page_setting_sources();

// Name -> value for every source whose setting the installation provides, or that the program
// serves itself under `page_origin`; absent settings are left out. Besides the addresses,
// LIBRARY_DIGESTS: the tool archives' digests (commands/archive_digests.h) as an object. Service
// keys are never among them.
nlohmann::json page_settings(const fw::InstallationSettings& settings,
                             std::string_view page_origin);

}  // namespace vantorel
