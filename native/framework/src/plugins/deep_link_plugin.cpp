/*
 * Accepts addresses whose scheme the settings list and passes them on to the pages. setup reads
 * the schemes into links_ and installs the open handler; from then on each delivery is filtered by
 * DeepLinks, remembered as the current one and emitted as an event. A page can also ask for the
 * remembered addresses with get_current. Schemes are kept and compared in lower case throughout.
 */
#include "fw/plugins/deep_link_plugin.h"

#include <fmt/format.h>

#include <algorithm>

#include "fw/app.h"
#include "fw/log.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::deep_link";

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

}  // namespace

std::optional<std::string> uri_scheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(uri[0])) return std::nullopt;
  const auto scheme = uri.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return std::nullopt;
  return lower(scheme);
}

// Absent settings, `desktop` or `schemes` mean an empty list, while a value of the wrong type is
// an error. One bad entry fails the whole list.
Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& settings) {
  std::vector<std::string> schemes;
  if (settings.is_null()) return schemes;
  const auto wrong = [](std::string_view why) {
    return fail(fmt::format("invalid deep-link settings: {}", why));
  };
  if (!settings.is_object()) return wrong("not an object");
  const auto desktop = settings.find("desktop");
  if (desktop == settings.end()) return schemes;
  if (!desktop->is_object()) return wrong("`desktop` is not an object");
  const auto list = desktop->find("schemes");
  if (list == desktop->end()) return schemes;
  if (!list->is_array()) return wrong("`desktop.schemes` is not an array");
  for (const auto& item : *list) {
    if (!item.is_string()) return wrong("`desktop.schemes` holds a value that is not a text");
    // The added ":" lets uri_scheme judge the bare name. "My-App" yields "my-app" and passes;
    // "app:x" yields only "app", which differs from the full name; an empty name yields nullopt
    // and is refused too.
    const auto& name = item.get_ref<const std::string&>();
    // A scheme is the part of an address before its first ":".
    if (uri_scheme(name + ":") != lower(name)) {
      return wrong(fmt::format("`{}` is no URI scheme", name));
    }
    schemes.push_back(lower(name));
  }
  return schemes;
}

std::vector<std::string> DeepLinks::deliver(const std::vector<std::string>& uris) {
  std::vector<std::string> accepted;
  std::size_t refused = 0;
  for (const auto& uri : uris) {
    const auto scheme = uri_scheme(uri);
    if (scheme && std::find(schemes_.begin(), schemes_.end(), *scheme) != schemes_.end()) {
      accepted.push_back(uri);
    } else {
      ++refused;
    }
  }
  // The addresses may name the user's files: they stay out of the log.
  if (refused > 0) {
    log::warn(kTarget, fmt::format("ignored {} address(es) of no deep-link scheme", refused));
  }
  // A delivery with nothing accepted leaves the earlier addresses in place.
  if (!accepted.empty()) current_ = accepted;
  return accepted;
}

Status DeepLinkPlugin::setup(App& app) {
  const auto& all = app.context().plugin_settings;
  // Without a "deep-link" section this is null, which gives no schemes, so deliver then refuses
  // every address.
  const auto own =
      all.is_object() && all.contains("deep-link") ? all["deep-link"] : nlohmann::json();
  auto schemes = deep_link_schemes(own);
  if (!schemes) return fail(schemes.error());
  links_ = DeepLinks(std::move(*schemes));
  // The handler holds `this`, so the plugin must outlive its use by the app. deliver stores the
  // addresses before the event goes out, so a page that reacts by calling get_current finds the
  // same ones.
  app.set_open_handler([this](App& owner, const std::vector<std::string>& uris) {
    auto accepted = links_.deliver(uris);
    if (!accepted.empty()) owner.events().emit(kDeepLinkEvent, accepted);
    return accepted;
  });
  return {};
}

DeepLinkPlugin::DeepLinkPlugin() {
  commands_
      .add("get_current", Thread::Main,
           [this](const Call&) -> Result<nlohmann::json> {
             // Null tells the page that no address has been accepted so far.
             const auto& current = links_.current();
             return current ? nlohmann::json(*current) : nlohmann::json();
           })
      // The schemes are declared by the installed desktop entry, not at run time.
      .add_unsupported("is_registered")
      .add_unsupported("register")
      .add_unsupported("unregister");
}

}  // namespace fw
