#include "commands/locale.h"

#include <cstdio>
#include <cstdlib>

namespace vantorel {

std::string announce_locale(const fw::EnvLookup& lookup) {
  std::string tag = fw::locale_from_environment(lookup);
  // Standard output only, never the log: it is a console trace of what the pages asked.
  std::printf("Locale: %s\n", tag.c_str());
  std::fflush(stdout);
  return tag;
}

fw::Result<nlohmann::json> get_locale(fw::App&, const CommandArgs&) {
  return nlohmann::json(announce_locale([](const char* name) { return std::getenv(name); }));
}

}  // namespace vantorel
