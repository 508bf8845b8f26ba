/*
 * Answers a page's questions about the system: architecture, platform, version and locale. The
 * version is worked out once in `setup` and kept in `version_`, while the locale is read from the
 * environment at each call. The parsing functions take their text or lookup as an argument, so
 * they can run without the real files and environment.
 */
#include "fw/plugins/os_plugin.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "fw/app.h"

namespace fw {
namespace {

// The answer whenever no usable locale is named: nothing set, "C" or "POSIX", or a name of another
// form.
constexpr const char* kDefaultLocale = "en-US";

#if defined(__x86_64__)
// Chosen when compiling, so it names the processor the program was built for: a 32-bit x86 build
// reports "x86" on a 64-bit machine too.
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#elif defined(__i386__)
constexpr const char* kArch = "x86";
#elif defined(__arm__)
constexpr const char* kArch = "arm";
#else
#error "unknown processor architecture"
#endif

// Plain ASCII ranges, independent of the process's C locale. True for an empty text, so callers
// check the length as well.
bool all_letters(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}
bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// A file that cannot be opened gives an empty text, which `os_version` takes as the sign to try
// the next one.
std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// Turns a POSIX locale name into a language tag: "de_DE.UTF-8" becomes "de-DE" and "zh_hant_tw"
// becomes "zh-Hant-TW". A name that does not fit as a whole gives the default, not a shortened
// tag.
std::string normalise_locale(std::string_view name) {
  // language[_territory][.codeset][@modifier]: the codeset and the modifier name no language.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return kDefaultLocale;

  std::vector<std::string_view> parts;
  for (std::string_view rest = name;;) {
    const auto cut = rest.find_first_of("_-");
    // Empty parts are kept, so "en__US" splits into three and is refused below. At least one part
    // is always pushed, which makes `parts[0]` valid.
    parts.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  const auto language = parts[0];
  if (language.size() < 2 || language.size() > 3 || !all_letters(language)) return kDefaultLocale;
  std::string tag;
  std::ranges::transform(language, std::back_inserter(tag), lower);
  // Index of the first part not yet used; script and region each move it on if present.
  std::size_t next = 1;
  if (next < parts.size() && parts[next].size() == 4 && all_letters(parts[next])) {
    // A script subtag, as in zh_Hant_TW: title case.
    tag += '-';
    tag += upper(parts[next][0]);
    std::ranges::transform(parts[next].substr(1), std::back_inserter(tag), lower);
    ++next;
  }
  if (next < parts.size()) {
    const auto region = parts[next];
    const bool letters = region.size() == 2 && all_letters(region);
    const bool numeric = region.size() == 3 && all_digits(region);
    if (!letters && !numeric) return kDefaultLocale;
    tag += '-';
    std::ranges::transform(region, std::back_inserter(tag), upper);
    ++next;
  }
  // Parts left over mean an unknown form: "ca_ES_valencia" gives the default.
  return next == parts.size() ? tag : kDefaultLocale;
}

std::string locale_from_environment(const EnvLookup& lookup) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(variable);
    // The first variable that is not empty decides, even if it only leads to the default: with
    // LC_ALL=C a LANG of de_DE.UTF-8 is not looked at.
    if (value && *value) return normalise_locale(value);
  }
  return kDefaultLocale;
}

std::string os_release_version(std::string_view os_release) {
  constexpr std::string_view kKey = "VERSION_ID=";
  while (!os_release.empty()) {
    const auto end = os_release.find('\n');
    auto line = os_release.substr(0, end);
    // Cut off before the line is examined, so every `continue` moves forward; a last line without
    // a newline empties the rest.
    os_release.remove_prefix(end == std::string_view::npos ? os_release.size() : end + 1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
        line.back() == line.front()) {
      line = line.substr(1, line.size() - 2);
    }
    return std::string(line);
  }
  return {};
}

std::string os_version() {
  // The vendor copy counts only when the system has no file of its own in /etc.
  auto os_release = read_file("/etc/os-release");
  if (os_release.empty()) os_release = read_file("/usr/lib/os-release");
  if (auto version = os_release_version(os_release); !version.empty()) return version;
  struct utsname names {};
  // Without a version in either file, the kernel release stands in; if that fails too, the version
  // is empty.
  return ::uname(&names) == 0 ? names.release : "";
}

OsPlugin::OsPlugin() {
  const auto fixed = [](const char* text) {
    // Keeps only the pointer, so the text must live as long as the command; the callers pass
    // constants.
    return [text](const Call&) -> Result<nlohmann::json> { return text; };
  };
  commands_.add("arch", Thread::Main, fixed(kArch))
      .add("exe_extension", Thread::Main, fixed(""))
      .add("family", Thread::Main, fixed("unix"))
      .add("os_type", Thread::Main, fixed("linux"))
      .add("platform", Thread::Main, fixed("linux"))
      .add("version", Thread::Main,
           [this](const Call&) -> Result<nlohmann::json> { return version_; })
      .add("locale", Thread::Main,
           [](const Call&) -> Result<nlohmann::json> {
             return locale_from_environment([](const char* name) { return std::getenv(name); });
           })
      // The machine's name is no page's business here; nothing asks for it.
      .add_unsupported("hostname");
}

Status OsPlugin::setup(App& app) {
  (void)app;
  // Read once here, so a system upgrade while the program runs does not change the answer.
  version_ = os_version();
  return {};
}

}  // namespace fw
