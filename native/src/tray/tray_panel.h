#pragma once
// The tray panel: a window turned into an undecorated, always-on-top window that stays out of
// the taskbar and pager and that the user cannot resize, entered in a registry under its label
// so that its focus loss can order it out.
#include <optional>
#include <string>

#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

// What a registered panel was made with. The level and style mask are kept as the panel's
// record; the window itself shows them as keep-above and no decorations.
struct PanelAttributes {
  int level = 5;
  unsigned style_mask = 128;  // the non-activating panel flag alone
  bool released_when_closed = true;
};

// Fails when the application has no window with that label.
fw::Status make_tray_panel(fw::App& app, const std::string& label);
// Hides the registered panel; it is not destroyed and stays registered. Nothing when no panel
// is registered under the label. The panel leaves the screen as soon as the events already
// received are handled, unless it has the focus again by then: on X11 a global shortcut's key
// grab takes the focus from the panel just before its key press arrives, and that press must
// still find the panel as the user saw it.
void order_out_panel(fw::App& app, const std::string& label);
std::optional<PanelAttributes> find_panel(const std::string& label);

}  // namespace vantorel
