#pragma once
// The os command group: architecture, family, type, platform, version and the user's locale.
#include <functional>
#include <string>
#include <string_view>

#include "fw/plugin.h"

namespace fw {

// A POSIX locale name as a language tag: "de_DE.UTF-8" gives "de-DE". The C/POSIX locale, an
// empty value and anything that is no locale name give "en-US".
std::string normalise_locale(std::string_view name);

// The locale that decides the language of messages: the first non-empty one of LC_ALL,
// LC_MESSAGES and LANG, normalised.
using EnvLookup = std::function<const char*(const char*)>;
std::string locale_from_environment(const EnvLookup& lookup);

// The VERSION_ID of an os-release file's text; empty when it has none.
std::string os_release_version(std::string_view os_release);

// The distribution's VERSION_ID (e.g. "12"); the kernel release when the system has no
// os-release file or it names no version.
std::string os_version();

class OsPlugin : public Plugin {
 public:
  OsPlugin();
  std::string_view name() const override { return "os"; }
  Status setup(App& app) override;

 private:
  std::string version_;
};

}  // namespace fw
