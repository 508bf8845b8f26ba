/*
 * Answers a page's commands about windows: listing them, showing, moving focus, resizing, closing
 * and reading their state. Apart from the listing, each supported command is a small body wrapped
 * by `on_window`, which finds the target window and hands it over together with the arguments. A
 * body answers with a JSON value, or null when it only acts, and a failed FW_TRY leaves it early
 * with the error. The wrappers look windows up through `app_`, so setup must run before the first
 * command. The handlers are registered for the main thread.
 */
#include "fw/plugins/window_plugin.h"

#include <fmt/format.h>

#include <functional>

#include "fw/app.h"

namespace fw {
namespace {

using nlohmann::json;
using WindowBody = std::function<Result<json>(App&, Window&, const Args&)>;

Result<json> done() {
  return json(nullptr);
}

// A command that only acts and answers nothing.
WindowBody action(void (Window::*method)()) {
  // The member pointer is captured by value because the returned body outlives this call.
  return [method](App&, Window& window, const Args&) -> Result<json> {
    (window.*method)();
    return done();
  };
}

Result<json> set_size(App&, Window& window, const Args& args) {
  // Both sides are read and checked before the window is touched, so a valid width with a bad
  // height changes nothing.
  const auto width = FW_TRY(args.get<int>("width"));
  const auto height = FW_TRY(args.get<int>("height"));
  if (width <= 0 || height <= 0) {
    return fail(fmt::format("invalid size {}x{}: both sides must be positive", width, height));
  }
  window.set_size(width, height);
  return done();
}

Result<json> set_effects(App&, Window& window, const Args& args) {
  const auto effects = FW_TRY(args.get_or<json>("effects", nullptr));
  if (!effects.is_null() && !effects.is_array()) {
    return fail(args.mismatch("effects", effects, "a sequence"));
  }
  // The radius is checked even when no effect is asked for, so -1 fails together with an empty
  // list too.
  const auto radius = FW_TRY(args.get_or<int>("radius", 0));
  if (radius < 0) return fail(args.invalid("radius", "negative"));
  // Linux has one material for every named effect: the dark translucent backdrop.
  const bool any = effects.is_array() && !effects.empty();
  // `["blur"]` with radius 12 passes 12, and with radius 0 passes 0, which still means an effect;
  // an empty or null list passes nullopt whatever the radius.
  window.set_effect(any ? std::optional<int>(radius) : std::nullopt);
  return done();
}

}  // namespace

WindowPlugin::WindowPlugin() {
  // Every command but get_all_windows acts on the window `label`, else the calling window.
  const auto on_window = [this](WindowBody body) {
    // The body is moved into the handler, which is kept and called long after this constructor has
    // returned. `app_` is read through `this` at each call, so it may still be unset while the
    // commands are registered.
    return [this, body = std::move(body)](const Call& call) -> Result<json> {
      const Args args(call);
      const auto label = FW_TRY(args.get_or<std::string>("label", call.window_label()));
      // Looked up anew on each call, so a label whose window is gone gives an error instead of a
      // stale pointer.
      auto* window = app_->window(label);
      if (!window) return fail(fmt::format("window `{}` not found", label));
      return body(*app_, *window, args);
    };
  };
  commands_
      .add("get_all_windows", Thread::Main,
           [this](const Call&) -> Result<json> {
             // Starting from an array makes the answer `[]` when there are no windows; a default
             // JSON value would be null.
             json labels = json::array();
             for (auto* window : app_->windows()) labels.push_back(window->label());
             return labels;
           })
      .add("show", Thread::Main, on_window(action(&Window::show)))
      .add("hide", Thread::Main, on_window(action(&Window::hide)))
      .add("set_focus", Thread::Main, on_window(action(&Window::focus)))
      .add("center", Thread::Main, on_window(action(&Window::center)))
      .add("toggle_maximize", Thread::Main, on_window(action(&Window::toggle_maximize)))
      .add("minimize", Thread::Main, on_window(action(&Window::minimize)))
      // The page's double click on its drag region: only a window that may grow does.
      .add("internal_toggle_maximize", Thread::Main, on_window([](App&, Window& w, const Args&) {
             // A window that may not grow is left alone and the page still gets a plain null
             // answer, not an error. The `toggle_maximize` command has no such condition.
             if (w.options().resizable && w.options().maximizable) w.toggle_maximize();
             return done();
           }))
      .add("start_dragging", Thread::Main,
           on_window([](App&, Window& w, const Args&) -> Result<json> {
             // start_dragging can fail, unlike the plain actions above, and its error becomes the
             // command's answer.
             FW_TRY(w.start_dragging());
             return done();
           }))
      .add("is_visible", Thread::Main,
           on_window([](App&, Window& w, const Args&) -> Result<json> { return w.visible(); }))
      .add("outer_size", Thread::Main, on_window([](App&, Window& w, const Args&) -> Result<json> {
             const auto size = w.outer_size();
             return json{{"width", size.width}, {"height", size.height}};
           }))
      .add("scale_factor", Thread::Main,
           on_window([](App&, Window& w, const Args&) -> Result<json> { return w.scale_factor(); }))
      .add("title", Thread::Main,
           on_window([](App&, Window& w, const Args&) -> Result<json> { return w.title(); }))
      // The view's address follows in-page changes (history.replaceState), so a page that keeps
      // its state in its query string can be asked what it shows.
      .add("url", Thread::Main,
           on_window([](App&, Window& w, const Args&) -> Result<json> { return w.current_uri(); }))
      .add("set_size", Thread::Main, on_window(set_size))
      .add("set_effects", Thread::Main, on_window(set_effects))
      .add("close", Thread::Main, on_window([](App& app, Window& w, const Args&) -> Result<json> {
             // Closing goes through the app by label, not through the window itself, and the
             // window reference is not used afterwards.
             FW_TRY(app.close_window(w.label()));
             return done();
           }))
      .add("set_title", Thread::Main,
           on_window([](App&, Window& w, const Args& args) -> Result<json> {
             // The argument is read first, so a missing or mistyped `value` returns its error and
             // leaves the title as it was.
             w.set_title(FW_TRY(args.get<std::string>("value")));
             return done();
           }))
      .add("set_always_on_top", Thread::Main,
           on_window([](App&, Window& w, const Args& args) -> Result<json> {
             w.set_always_on_top(FW_TRY(args.get<bool>("value")));
             return done();
           }));
  // Window queries and moves no page of this program makes.
  for (const char* name :
       {"inner_position", "inner_size", "is_focused", "is_maximized", "is_minimized", "maximize",
        "outer_position", "set_position", "theme", "unmaximize"}) {
    commands_.add_unsupported(name);
  }
}

Status WindowPlugin::setup(App& app) {
  // The app is borrowed, not owned: it has to outlive every command handled here.
  app_ = &app;
  return {};
}

}  // namespace fw
