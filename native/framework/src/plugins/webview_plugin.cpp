/*
 * Lets a page open another window of the application and tells that page how it went. The command
 * handler reads the options, has them checked and parsed by page_window_options, and passes the
 * result to the app, which creates the window. The outcome reaches the caller twice: as the
 * command's answer and as an event whose name ends in the requested label. The handler works
 * through `app_`, so setup must have run before a command arrives.
 */
#include "fw/plugins/webview_plugin.h"

#include <fmt/format.h>

#include <algorithm>

#include "fw/app.h"
#include "window_events.h"

namespace fw {
namespace {

// An option of a macOS window frame that has no counterpart in a GTK window: checked, dropped.
Status drop_frame_only_options(nlohmann::json& options) {
  // Needs an object, which page_window_options has made sure of. A wrong type is still reported,
  // although the value is then thrown away.
  if (auto hidden = options.find("hiddenTitle"); hidden != options.end()) {
    if (!hidden->is_boolean()) return fail("window option `hiddenTitle`: not a boolean");
    options.erase(hidden);
  }
  return {};
}

bool valid_label(std::string_view label) {
  // all_of holds for an empty range, so the empty label needs its own test. `main-2` passes; `main
  // 2` fails on the space.
  return !label.empty() && std::ranges::all_of(label, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

// A page may open only the application's own pages: a remote or script address would get a
// window of the application without being one of its pages.
bool own_page(std::string_view url, std::string_view page_origin) {
  if (url.starts_with(std::string(page_origin) + "/")) return true;
  if (url.empty() || url.starts_with("//")) return false;
  // A colon ahead of any `/`, `?` or `#` ends a scheme, so `javascript:x` is refused, while
  // `list?at=10:30` meets the `?` first and passes as a relative address.
  const auto first = url.find_first_of(":/?#");
  return first == std::string_view::npos || url[first] != ':';
}

// Works on options not yet validated, so that a failure can be reported under the label the page
// asked for; a missing or non-text label gives an empty one.
std::string label_of(const nlohmann::json& options) {
  const auto label = options.is_object() ? options.find("label") : options.end();
  return label != options.end() && label->is_string() ? label->get<std::string>() : std::string();
}

}  // namespace

std::string webview_created_event(std::string_view label) {
  return fmt::format("fw:webview-created:{}", label);
}

std::string webview_error_event(std::string_view label) {
  return fmt::format("fw:webview-error:{}", label);
}

Result<WindowOptions> page_window_options(const nlohmann::json& options,
                                          std::string_view page_origin) {
  if (!options.is_object()) return fail("window options must be an object");
  // Only the configuration decides what is created at start and how its backdrop looks.
  for (const char* key : {"create", "effectRadius"}) {
    // Presence alone is refused, even with a null value.
    if (options.contains(key)) return fail(fmt::format("unknown window option `{}`", key));
  }
  auto copy = options;
  if (auto dropped = drop_frame_only_options(copy); !dropped) return fail(dropped.error());
  auto parsed = parse_window_options(copy);
  if (!parsed) return parsed;
  if (!valid_label(parsed->label)) {
    return fail(
        fmt::format("window label `{}` may only hold letters, digits and the characters - / : _",
                    parsed->label));
  }
  if (!own_page(parsed->url, page_origin)) {
    return fail(fmt::format("window `{}`: `{}` is not a page of the application", parsed->label,
                            parsed->url));
  }
  return parsed;
}

WebviewPlugin::WebviewPlugin() {
  commands_.add(
      "create_webview_window", Thread::Main, [this](const Call& call) -> Result<nlohmann::json> {
        const Args args(call);
        const auto options = FW_TRY(args.get<nlohmann::json>("options"));
        // Fails before there is a label to name an event after, so here the page gets just the
        // command's error.
        if (!options.is_object()) return fail(args.mismatch("options", options, "a map"));
        const auto label = label_of(options);
        auto* caller = app_->window(call.window_label());
        auto parsed = page_window_options(options, app_->context().schemes.page + "://localhost");
        auto created = parsed ? app_->create_window(std::move(*parsed)) : fail(parsed.error());
        if (!created) {
          // The event has to go out first: the next line moves the error text away.
          if (caller) deliver_to_window(*caller, webview_error_event(label), created.error());
          return fail(std::move(created.error()));
        }
        if (caller) deliver_to_window(*caller, webview_created_event(label), nullptr);
        return nlohmann::json{{"label", label}};
      });
  // Webviews inside a window: every window here holds exactly one.
  for (const char* name : {"create_webview", "get_all_webviews", "set_webview_focus",
                           "set_webview_position", "set_webview_size", "set_webview_zoom",
                           "webview_close", "webview_position", "webview_size"}) {
    commands_.add_unsupported(name);
  }
}

Status WebviewPlugin::setup(App& app) {
  app_ = &app;
  return {};
}

}  // namespace fw
