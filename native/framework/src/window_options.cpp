/*
 * Turns one JSON window entry into WindowOptions by way of a table that maps each accepted key to
 * a setter. The parser looks up every key of the entry, and the setter converts the value and
 * stores it in the options. An unknown key, a value of the wrong type or a failed final check ends
 * the parse with an error, so a caller never gets half-filled options.
 */
#include "fw/window_options.h"

#include <fmt/format.h>

#include <functional>
#include <map>

namespace fw {
namespace {

using Setter = std::function<Status(WindowOptions&, const nlohmann::json&)>;

// Turns the JSON library's exceptions into a Status that names the option. The conversion throws
// before the assignment, so `field` keeps its value on failure.
template <class T>
Status read_into(T& field, const nlohmann::json& value, const char* key) {
  try {
    field = value.get<T>();
    return {};
  } catch (const nlohmann::json::exception& e) {
    return fail(fmt::format("window option `{}`: {}", key, e.what()));
  }
}

// T is the type read from the JSON and is named apart from the member, whose own type only has to
// accept an assignment from it.
template <class T, class Field>
std::pair<std::string, Setter> option(const char* key, Field field) {
  return {key, [key, field](WindowOptions& options, const nlohmann::json& value) -> Status {
            T parsed{};
            if (auto ok = read_into(parsed, value, key); !ok) return ok;
            std::invoke(field, options) = std::move(parsed);
            return {};
          }};
}

// Built on the first call and shared by all later ones. A new option needs a row here, or the
// parser rejects its key.
const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      option<std::string>("label", &WindowOptions::label),
      option<std::string>("url", &WindowOptions::url),
      option<std::string>("title", &WindowOptions::title),
      option<int>("width", &WindowOptions::width),
      option<int>("height", &WindowOptions::height),
      option<int>("minWidth", &WindowOptions::min_width),
      option<int>("minHeight", &WindowOptions::min_height),
      option<int>("maxWidth", &WindowOptions::max_width),
      option<int>("maxHeight", &WindowOptions::max_height),
      option<bool>("create", &WindowOptions::create),
      option<bool>("visible", &WindowOptions::visible),
      option<bool>("resizable", &WindowOptions::resizable),
      option<bool>("maximizable", &WindowOptions::maximizable),
      option<bool>("minimizable", &WindowOptions::minimizable),
      option<bool>("closable", &WindowOptions::closable),
      option<bool>("decorations", &WindowOptions::decorations),
      option<bool>("transparent", &WindowOptions::transparent),
      option<bool>("shadow", &WindowOptions::shadow),
      option<bool>("focus", &WindowOptions::focus),
      option<bool>("center", &WindowOptions::center),
      option<bool>("alwaysOnTop", &WindowOptions::always_on_top),
      option<bool>("alwaysOnBottom", &WindowOptions::always_on_bottom),
      option<bool>("visibleOnAllWorkspaces", &WindowOptions::visible_on_all_workspaces),
      option<bool>("skipTaskbar", &WindowOptions::skip_taskbar),
      option<bool>("dragDropEnabled", &WindowOptions::drag_drop),
      option<int>("effectRadius", &WindowOptions::effect_radius),
      {"titleBarStyle",
       [](WindowOptions& options, const nlohmann::json& value) -> Status {
         // A value that is no string becomes an empty one, which matches no style: `5` ends in the
         // same error as a misspelt name, with the value printed as JSON.
         const std::string style = value.is_string() ? value.get<std::string>() : std::string();
         if (style != "visible" && style != "overlay" && style != "transparent") {
           return fail(
               fmt::format("window option `titleBarStyle`: unknown style {}", value.dump()));
         }
         options.page_title_bar = style != "visible";
         return {};
       }},
  };
  return table;
}

}  // namespace

Result<WindowOptions> parse_window_options(const nlohmann::json& entry) {
  if (!entry.is_object()) return fail("a window entry must be an object");
  WindowOptions options;
  for (const auto& [key, value] : entry.items()) {
    auto setter = setters().find(key);
    if (setter == setters().end()) return fail(fmt::format("unknown window option `{}`", key));
    if (auto ok = setter->second(options, value); !ok) return fail(ok.error());
  }
  // These checks wait until all keys are read, so they cover defaults as well as given values, and
  // the size error can name the window.
  if (options.label.empty()) return fail("a window needs a label");
  if (options.width <= 0 || options.height <= 0) {
    return fail(fmt::format("window `{}` needs a positive size", options.label));
  }
  return options;
}

}  // namespace fw
