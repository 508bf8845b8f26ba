/*
 * Builds a policy from a JSON template, filling origin placeholders from the installation
 * settings. A malformed template stops at the first fault with an error that gives its position,
 * while a setting that is absent or unusable only drops its source. Directives and sources keep
 * the template's order.
 */
#include "fw/csp_template.h"

#include <glib.h>

#include <set>
#include <string>

#include "fw/log.h"

namespace fw {

namespace {

constexpr std::string_view kLogTarget = "fw";
constexpr std::string_view kOriginToken = "{origin:";

// ASCII letters, digits and hyphens only, so a name cannot carry a space or ";" into the rendered
// header.
bool is_directive_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!g_ascii_isalnum(c) && c != '-') return false;
  }
  return true;
}

// A literal must stay one source: a space, ";" or "," would start another source or directive.
bool is_literal_source(std::string_view source) {
  if (source.empty()) return false;
  for (const char c : source) {
    if (g_ascii_isspace(c) || g_ascii_iscntrl(c) || c == ';' || c == ',') return false;
  }
  return true;
}

// Positions are counted from 1 in messages, while the loops count from 0.
std::string where(std::size_t directive, std::size_t source) {
  return "content-security policy template: directive " + std::to_string(directive + 1) +
         ", source " + std::to_string(source + 1);
}

}  // namespace

Result<Csp> resolve_csp(const nlohmann::json& directives, const InstallationSettings& settings) {
  if (!directives.is_array()) {
    return fail("content-security policy template: not a list of directives");
  }
  Csp policy;
  // Settings already warned about, so one used in several directives is logged once per call.
  std::set<std::string> warned;
  for (std::size_t d = 0; d < directives.size(); ++d) {
    const auto& entry = directives[d];
    const std::string at = "content-security policy template: directive " + std::to_string(d + 1);
    if (!entry.is_object()) return fail(at + " is not an object");
    const auto name = entry.find("name");
    // The type is tested before get_ref, which throws on a value that is not a string.
    if (name == entry.end() || !name->is_string() ||
        !is_directive_name(name->get_ref<const std::string&>())) {
      return fail(at + " has no valid name");
    }
    const auto sources = entry.find("sources");
    if (sources == entry.end() || !sources->is_array()) return fail(at + " has no list of sources");

    CspDirective directive{name->get<std::string>(), {}};
    for (std::size_t s = 0; s < sources->size(); ++s) {
      const auto& item = (*sources)[s];
      if (!item.is_string()) return fail(where(d, s) + " is not a text");
      const auto& source = item.get_ref<const std::string&>();

      // A leading brace always means a placeholder, so a misspelt one fails instead of passing as
      // a literal. The size test refuses "{origin:}", which names no setting.
      if (source.starts_with('{')) {
        if (!source.starts_with(kOriginToken) || !source.ends_with('}') ||
            source.size() == kOriginToken.size() + 1) {
          return fail(where(d, s) + ": unknown placeholder " + source);
        }
        // For "{origin:api}" the size is 12 and the token 8, so 12 - 8 - 1 = 3 characters remain:
        // "api".
        const auto setting =
            source.substr(kOriginToken.size(), source.size() - kOriginToken.size() - 1);
        // Three outcomes: a usable address adds its origin, an unset setting is noted, and a set
        // value without an origin is warned about.
        const auto value = settings.text(setting);
        const auto origin = value ? origin_of(*value) : std::nullopt;
        if (origin) {
          directive.sources.push_back(*origin);
        } else if (!value) {
          note_unset_setting(setting);
        } else if (warned.insert(setting).second) {
          // The value itself may carry a key: only the setting's name is logged.
          log::warn(kLogTarget, "installation setting " + setting +
                                    " is not an http(s) or ws(s) address; its origin is left "
                                    "out of the content-security policy");
        }
        // The directive itself stays even if no source is left, and browsers read an empty source
        // list as allowing nothing.
        continue;
      }
      if (!is_literal_source(source)) return fail(where(d, s) + " is not a single source");
      directive.sources.push_back(source);
    }
    policy.push_back(std::move(directive));
  }
  return policy;
}

}  // namespace fw
