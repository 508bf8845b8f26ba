// The updater's settings, resolved against the installation settings once at start.
#include <fmt/format.h>
#include <glib.h>

#include <memory>

#include "fw/gobject.h"
#include "fw/installation_settings.h"
#include "fw/plugins/updater_plugin.h"

namespace fw {
namespace {

// A token runs from this marker to the next `}`, so a setting's path cannot itself hold that
// character.
constexpr std::string_view kToken = "{setting:";

// The text with every token replaced; nothing when a token's setting is missing, whose name
// then goes to `missing`.
Result<std::optional<std::string>> resolve_tokens(std::string_view text,
                                                  const InstallationSettings& installation,
                                                  std::string_view what,
                                                  std::vector<std::string>& missing) {
  // `text` shrinks from the front while `out` grows, so a setting's value that itself contains
  // `{setting:` is copied as it stands and not resolved again.
  std::string out;
  for (;;) {
    const auto start = text.find(kToken);
    if (start == std::string_view::npos) break;
    const auto end = text.find('}', start);
    if (end == std::string_view::npos) {
      return fail(fmt::format("{} holds an unterminated `{{setting:` token", what));
    }
    // In `a{setting:b}c` the marker starts at 1 and is 9 long, and `}` is at 11: the path is the
    // 11 - 1 - 9 = 1 character at 10, `b`.
    const auto path = text.substr(start + kToken.size(), end - start - kToken.size());
    auto value = installation.text(path);
    if (!value) {
      // The first missing setting ends the scan, so later tokens of the same text are neither
      // looked up nor listed.
      missing.emplace_back(path);
      note_unset_setting(path);
      return std::optional<std::string>();
    }
    out.append(text.substr(0, start));
    out.append(*value);
    text.remove_prefix(end + 1);
  }
  out.append(text);
  return std::optional<std::string>(std::move(out));
}

}  // namespace

bool update_address_allowed(std::string_view url) {
  // A string_view need not end in a null byte, which GLib's parser needs, hence the copy.
  const GUriPtr uri(g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri.get()) ? g_uri_get_scheme(uri.get()) : "";
  const char* host_text = g_uri_get_host(uri.get());
  const std::string host = host_text ? host_text : "";
  if (host.empty() || g_uri_get_userinfo(uri.get()) != nullptr) return false;
  if (scheme == "https") return true;
#ifdef FW_AUTOMATION
  if (scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1")) {
    return true;
  }
#endif
  return false;
}

Result<UpdaterSettings> read_updater_settings(const nlohmann::json& settings,
                                              const InstallationSettings& installation) {
  UpdaterSettings resolved;
  const auto wrong = [](std::string_view why) {
    return fail(fmt::format("invalid updater settings: {}", why));
  };
  if (!settings.is_null() && !settings.is_object()) return wrong("not an object");
  // Null settings read as an empty object. The conditional yields a temporary, which this
  // reference keeps alive for the iterators below.
  const auto& object = settings.is_object() ? settings : nlohmann::json::object();

  if (const auto list = object.find("endpoints"); list != object.end()) {
    if (!list->is_array()) return wrong("`endpoints` is not an array");
    for (const auto& item : *list) {
      if (!item.is_string()) return wrong("`endpoints` holds a value that is not a text");
      auto endpoint = resolve_tokens(item.get<std::string>(), installation, "an updater endpoint",
                                     resolved.missing_settings);
      if (!endpoint) return wrong(endpoint.error());
      // Two levels of result: an error above rejects the settings as a whole, while a missing
      // setting drops just this endpoint and the others still count.
      if (!*endpoint) continue;
      // Checked after the tokens are replaced, so an address that comes from an installation
      // setting has to pass too.
      if (!update_address_allowed(**endpoint)) {
        return wrong(fmt::format("the endpoint `{}` does not use https", **endpoint));
      }
      resolved.endpoints.push_back(std::move(**endpoint));
    }
  }

  const auto key = object.find("pubkey");
  if (key == object.end()) {
    resolved.pubkey = installation.text("updater.pubkey");
  } else {
    if (!key->is_string()) return wrong("`pubkey` is not a text");
    // The key is not logged, only where it was meant to come from.
    auto text = resolve_tokens(key->get<std::string>(), installation, "the updater's public key",
                               resolved.missing_settings);
    if (!text) return wrong(text.error());
    // An empty text leaves the key unset, just as a missing setting does.
    if (*text && !(*text)->empty()) resolved.pubkey = std::move(**text);
  }
  return resolved;
}

}  // namespace fw
