/*
 * Turns the JSON access-control tables into AclTables and stops at the first malformed member with
 * a message that names where it sits. Scopes are read first, because the grants under "allowed"
 * and "denied" refer to them by number and are checked against how many there are; the "global"
 * scopes, keyed by group, come last. Scope entries pass through one shared Entries object, which
 * replaces an address placeholder with the origin taken from an installation setting. A caller
 * gets complete tables or an error, never a partly filled result.
 */
#include "fw/acl.h"

#include <nlohmann/json.hpp>
#include <set>

#include "fw/log.h"

namespace fw {
namespace {

using nlohmann::json;

constexpr std::string_view kLogTarget = "fw";
constexpr std::string_view kOriginToken = "{origin:";

// Returns the bare error type, which converts to a Result of whatever value, so each parser below
// can return it directly.
std::unexpected<std::string> invalid(const std::string& where, const std::string& problem) {
  return fail("access-control tables: " + where + ": " + problem);
}

Result<std::string> text(const json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    return invalid(where + "." + name, "missing or not a text");
  }
  return found->get<std::string>();
}

Result<std::vector<std::string>> texts(const json& object, const char* name,
                                       const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_array()) {
    return invalid(where + "." + name, "missing or not a list");
  }
  std::vector<std::string> out;
  for (const auto& item : *found) {
    if (!item.is_string()) return invalid(where + "." + name, "holds a value that is not a text");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// A missing or null "scope" leaves the grant's scope at its default. A given one must lie between
// 1 and scope_count, since scopes are numbered from 1; with three scopes, 0 and 4 are refused. The
// unsigned test comes before the conversions, so a negative or fractional number is refused
// instead of being converted.
Result<AclGrant> parse_grant(const json& value, std::size_t scope_count, const std::string& where) {
  if (!value.is_object()) return invalid(where, "not an object");
  AclGrant grant;
  const auto local = value.find("local");
  if (local == value.end() || !local->is_boolean()) return invalid(where, "no local flag");
  grant.local = local->get<bool>();
  auto windows = texts(value, "windows", where);
  if (!windows) return fail(windows.error());
  grant.windows = std::move(*windows);
  auto webviews = texts(value, "webviews", where);
  if (!webviews) return fail(webviews.error());
  grant.webviews = std::move(*webviews);
  const auto scope = value.find("scope");
  if (scope != value.end() && !scope->is_null()) {
    if (!scope->is_number_unsigned() || scope->get<std::size_t>() == 0 ||
        scope->get<std::size_t>() > scope_count) {
      return invalid(where, "names no scope of the tables");
    }
    grant.scope = scope->get<std::size_t>();
  }
  return grant;
}

using GrantTable = std::map<std::string, std::vector<AclGrant>, std::less<>>;

Result<GrantTable> parse_grants(const json& document, const char* name, std::size_t scope_count) {
  const auto table = document.find(name);
  if (table == document.end() || !table->is_object())
    return invalid(name, "missing or not an object");
  GrantTable grants;
  for (const auto& [key, list] : table->items()) {
    const std::string where = std::string(name) + "[" + key + "]";
    if (!list.is_array()) return invalid(where, "not a list of grants");
    // Creates the key even when its list is empty, so such a key stays in the table with no
    // grants.
    auto& into = grants[key];
    for (const auto& value : list) {
      auto grant = parse_grant(value, scope_count, where);
      if (!grant) return fail(grant.error());
      into.push_back(std::move(*grant));
    }
  }
  return grants;
}

// Resolves an address placeholder; nothing when the entry is to be left out.
class Entries {
 public:
  // Keeps a reference to the settings, which must outlive this object.
  explicit Entries(const InstallationSettings& settings) : settings_(settings) {}

  Result<std::vector<json>> resolve(const json& list, const std::string& where) {
    if (!list.is_array()) return invalid(where, "not a list of entries");
    std::vector<json> out;
    for (const auto& entry : list) {
      auto resolved = resolve_entry(entry, where);
      if (!resolved) return fail(resolved.error());
      if (*resolved) out.push_back(std::move(**resolved));
    }
    return out;
  }

 private:
  // Has three outcomes: an error for a placeholder without its closing brace, an empty optional
  // for an entry to leave out, and otherwise the entry to keep. Entries that are not objects, have
  // no text "url", or whose url does not begin with the placeholder pass through unchanged.
  Result<std::optional<json>> resolve_entry(const json& entry, const std::string& where) {
    if (!entry.is_object()) return std::optional<json>(entry);
    const auto url = entry.find("url");
    if (url == entry.end() || !url->is_string()) return std::optional<json>(entry);
    const auto& pattern = url->get_ref<const std::string&>();
    if (!pattern.starts_with(kOriginToken)) return std::optional<json>(entry);
    const auto close = pattern.find('}');
    if (close == std::string::npos) return invalid(where, "an address placeholder is not closed");
    const auto setting = pattern.substr(kOriginToken.size(), close - kOriginToken.size());
    const auto value = settings_.text(setting);
    const auto origin = value ? origin_of(*value) : std::nullopt;
    if (!origin || !origin->starts_with("http")) {
      if (!value) {
        note_unset_setting(setting);
      } else if (warned_.insert(setting).second) {
        // The value itself may carry a key: only the setting's name is logged.
        log::warn(kLogTarget, "installation setting " + setting +
                                  " is not an http(s) address; no page may fetch what it would "
                                  "name");
      }
      // Leaves out this entry alone; an unset or unusable setting does not make the whole document
      // fail.
      return std::optional<json>();
    }
    json resolved = entry;
    resolved["url"] = *origin + pattern.substr(close + 1);
    return std::optional<json>(std::move(resolved));
  }

  const InstallationSettings& settings_;
  // Settings already warned about. A setting used by several entries is logged once per parsed
  // document, as long as the same Entries object serves all its scopes.
  std::set<std::string> warned_;
};

// Both lists must be present, even if empty, so a forgotten "deny" is an error and not read as
// denying nothing.
Result<CommandScope> parse_scope(const json& value, Entries& entries, const std::string& where) {
  if (!value.is_object()) return invalid(where, "not an object");
  CommandScope scope;
  for (const char* which : {"allow", "deny"}) {
    const auto list = value.find(which);
    if (list == value.end()) return invalid(where + "." + which, "missing");
    auto resolved = entries.resolve(*list, where + "." + which);
    if (!resolved) return fail(resolved.error());
    (std::string_view(which) == "allow" ? scope.allow : scope.deny) = std::move(*resolved);
  }
  return scope;
}

}  // namespace

Result<AclTables> parse_acl_tables(std::string_view document_text,
                                   const InstallationSettings& settings) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // check turns into an ordinary error.
  const auto document = json::parse(document_text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    return invalid("document", "not a JSON object");
  }
  AclTables tables;
  Entries entries(settings);

  const auto scopes = document.find("scopes");
  if (scopes == document.end() || !scopes->is_array())
    return invalid("scopes", "missing or not a list");
  // Each scope states its own number, which must be its position plus one: scopes[0] carries 1,
  // scopes[1] carries 2. A grant's scope n therefore means the element at n - 1, and a reordered
  // or shortened list is refused instead of shifting grants to other scopes.
  for (std::size_t i = 0; i < scopes->size(); ++i) {
    const auto& value = (*scopes)[i];
    const std::string where = "scopes[" + std::to_string(i) + "]";
    const auto number = value.is_object() ? value.find("number") : value.end();
    if (!value.is_object() || !number->is_number_unsigned() ||
        number->get<std::size_t>() != i + 1) {
      return invalid(where, "not scope number " + std::to_string(i + 1));
    }
    auto parsed = parse_scope(value, entries, where);
    if (!parsed) return fail(parsed.error());
    auto group = text(value, "group", where);
    if (!group) return fail(group.error());
    auto name = text(value, "name", where);
    if (!name) return fail(name.error());
    tables.scopes.push_back(AclScope{std::move(*group), std::move(*name), std::move(*parsed)});
  }

  for (const char* name : {"allowed", "denied"}) {
    // Needs the finished scope list: its size is the upper bound for the scope numbers in grants.
    auto grants = parse_grants(document, name, tables.scopes.size());
    if (!grants) return fail(grants.error());
    (std::string_view(name) == "allowed" ? tables.allowed : tables.denied) = std::move(*grants);
  }

  const auto global = document.find("global");
  if (global == document.end() || !global->is_object())
    return invalid("global", "missing or not an object");
  for (const auto& [group, value] : global->items()) {
    auto parsed = parse_scope(value, entries, "global[" + group + "]");
    if (!parsed) return fail(parsed.error());
    tables.global.emplace(group, std::move(*parsed));
  }
  return tables;
}

}  // namespace fw
