#pragma once
// Everything a window is created with: from the configuration's window table or, later, from a
// page asking for a new window.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "fw/result.h"

namespace fw {

struct WindowOptions {
  std::string label;
  std::string url;  // page path inside the embedded assets, e.g. "tray.html"
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height, max_width, max_height;
  bool create = true;  // created when the loop starts (configured windows only)
  bool visible = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  // The page draws the title bar itself ("titleBarStyle" "overlay" or "transparent"): a decorated
  // window then gets a frame of its own without the window manager's title bar (shadow and
  // resize edges kept), and its page learns which buttons to draw and where.
  bool page_title_bar = false;
  bool transparent = false;
  bool shadow = true;
  bool focus = true;
  bool center = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool drag_drop = true;
  // A rounded, dark translucent backdrop drawn behind the page (a window "effect").
  std::optional<int> effect_radius;
  // Test builds only: a window the automation session opened may show any document, and its
  // documents all get the bridge (calls from any but our pages are still refused). Never read
  // from the configuration.
  bool any_document = false;
};

// Reads one window entry: camelCase keys, unknown keys refused so a typo fails the build step.
Result<WindowOptions> parse_window_options(const nlohmann::json& entry);

}  // namespace fw
