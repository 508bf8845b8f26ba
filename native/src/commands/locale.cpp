#include "commands/locale.h"

#include <cstdio>
#include <cstdlib>

#include "commands/registry.h"

namespace vantorel {

std::string announce_locale(const fw::EnvLookup& lookup) {
  std::string tag = fw::locale_from_environment(lookup);
  // Standard output only, never the log: it is a console trace of what the pages asked.
  std::printf("Locale: %s\n", tag.c_str());
  std::fflush(stdout);
  return tag;
}

namespace {

const Registered kLocale("get_locale", fw::Thread::Main,
                         [](fw::Services&, const fw::Call&) -> fw::Result<nlohmann::json> {
                           return announce_locale(
                               [](const char* name) { return std::getenv(name); });
                         });

}  // namespace

}  // namespace vantorel
