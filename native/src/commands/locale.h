#pragma once
// The user's locale as the pages expect it.
#include <nlohmann/json.hpp>
#include <string>

#include "fw/plugins/os_plugin.h"
#include "fw/result.h"

namespace vantorel {

// The language tag of the locale that decides the language of messages ("de-DE"; "en-US"
// when none is set). Also prints "Locale: <tag>" on standard output.
std::string announce_locale(const fw::EnvLookup& lookup);

}  // namespace vantorel
