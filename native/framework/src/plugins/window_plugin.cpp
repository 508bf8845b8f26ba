#include "fw/plugins/window_plugin.h"

#include <fmt/format.h>

#include <functional>
#include <map>

#include "fw/app.h"
#include "window_args.h"

namespace fw {
namespace {

using Handler = std::function<Result<nlohmann::json>(App&, Window&, const Call&)>;

Result<nlohmann::json> done() {
  return nlohmann::json(nullptr);
}

// A command that only acts and answers nothing.
Handler action(void (Window::*method)()) {
  return [method](App&, Window& window, const Call&) -> Result<nlohmann::json> {
    (window.*method)();
    return done();
  };
}

Result<nlohmann::json> set_size(App&, Window& window, const Call& call) {
  const auto& a = call.args();
  auto width = args::required<int>(a, "width", "set_size");
  if (!width) return fail(width.error());
  auto height = args::required<int>(a, "height", "set_size");
  if (!height) return fail(height.error());
  if (*width <= 0 || *height <= 0) {
    return fail(fmt::format("invalid size {}x{}: both sides must be positive", *width, *height));
  }
  window.set_size(*width, *height);
  return done();
}

Result<nlohmann::json> set_effects(App&, Window& window, const Call& call) {
  const auto& a = call.args();
  const auto effects = a.is_object() ? a.find("effects") : a.end();
  if (effects != a.end() && !effects->is_null() && !effects->is_array()) {
    return fail("invalid args `effects` for command `set_effects`: not a list");
  }
  auto radius = args::or_default<int>(a, "radius", "set_effects", 0);
  if (!radius) return fail(radius.error());
  if (*radius < 0) return fail("invalid args `radius` for command `set_effects`: negative");
  // Linux has one material for every named effect: the dark translucent backdrop.
  const bool any = effects != a.end() && effects->is_array() && !effects->empty();
  window.set_effect(any ? std::optional<int>(*radius) : std::nullopt);
  return done();
}

Result<nlohmann::json> close(App& app, Window& window, const Call&) {
  if (auto closed = app.close_window(window.label()); !closed) return fail(closed.error());
  return done();
}

Result<nlohmann::json> set_title(App&, Window& window, const Call& call) {
  auto title = args::required<std::string>(call.args(), "value", "set_title");
  if (!title) return fail(title.error());
  window.set_title(*title);
  return done();
}

Result<nlohmann::json> set_always_on_top(App&, Window& window, const Call& call) {
  auto on_top = args::required<bool>(call.args(), "value", "set_always_on_top");
  if (!on_top) return fail(on_top.error());
  window.set_always_on_top(*on_top);
  return done();
}

const std::map<std::string, Handler, std::less<>>& handlers() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"show", action(&Window::show)},
      {"hide", action(&Window::hide)},
      {"set_focus", action(&Window::focus)},
      {"center", action(&Window::center)},
      {"toggle_maximize", action(&Window::toggle_maximize)},
      // The page's double click on its drag region: only a window that may grow does.
      {"internal_toggle_maximize",
       [](App&, Window& w, const Call&) {
         if (w.options().resizable && w.options().maximizable) w.toggle_maximize();
         return done();
       }},
      {"start_dragging",
       [](App&, Window& w, const Call&) -> Result<nlohmann::json> {
         if (auto started = w.start_dragging(); !started) return fail(started.error());
         return done();
       }},
      {"is_visible",
       [](App&, Window& w, const Call&) -> Result<nlohmann::json> { return w.visible(); }},
      {"outer_size",
       [](App&, Window& w, const Call&) -> Result<nlohmann::json> {
         const auto size = w.outer_size();
         return nlohmann::json{{"width", size.width}, {"height", size.height}};
       }},
      {"scale_factor",
       [](App&, Window& w, const Call&) -> Result<nlohmann::json> { return w.scale_factor(); }},
      {"title", [](App&, Window& w, const Call&) -> Result<nlohmann::json> { return w.title(); }},
      // The view's address follows in-page changes (history.replaceState), so a page that keeps
      // its state in its query string can be asked what it shows.
      {"url",
       [](App&, Window& w, const Call&) -> Result<nlohmann::json> { return w.current_uri(); }},
      {"set_size", set_size},
      {"set_effects", set_effects},
      {"close", close},
      {"set_title", set_title},
      {"set_always_on_top", set_always_on_top},
  };
  return table;
}

}  // namespace

bool WindowPlugin::handle(App& app, std::string_view command, Call& call) {
  if (command == "get_all_windows") {
    nlohmann::json labels = nlohmann::json::array();
    for (auto* window : app.windows()) labels.push_back(window->label());
    call.resolve(std::move(labels));
    return true;
  }
  const auto handler = handlers().find(command);
  if (handler == handlers().end()) return false;

  auto label = args::or_default<std::string>(call.args(), "label", command, call.window_label());
  if (!label) {
    call.reject(label.error());
    return true;
  }
  auto* window = app.window(*label);
  if (!window) {
    call.reject(fmt::format("window `{}` not found", *label));
    return true;
  }
  auto result = handler->second(app, *window, call);
  if (result) {
    call.resolve(std::move(*result));
  } else {
    call.reject(std::move(result.error()));
  }
  return true;
}

}  // namespace fw
