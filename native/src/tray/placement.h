#pragma once
// Where the tray panel goes: beside its icon, on the side of the icon that faces the rest of the
// icon's monitor, inside that monitor and clear of the desktop panel that holds the icon.
#include <optional>
#include <span>

#include "fw/tray_icon.h"

namespace vantorel {

// A rectangle in device pixels of the desktop.
struct ScreenArea {
  double x = 0, y = 0, width = 0, height = 0;
};

struct MonitorArea {
  ScreenArea geometry;
  // What no desktop panel reserves (the window manager's work area); empty: all of it.
  ScreenArea workarea;
  // Logical points are device pixels divided by it.
  double scale = 1;
};

// The tray panel's size in logical points.
struct PanelSize {
  int width = 0, height = 0;
};

struct PanelPoint {
  int x = 0, y = 0;
  friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

// The panel's top-left corner in logical points, or nothing when no monitor holds the anchor.
// `anchor` is the icon's rectangle, or, where the host tells only where it was clicked, that
// point (a rectangle of no size). The desktop panel's edge is the side of the monitor whose
// reserved strip holds the anchor; where nothing is reserved there, the nearer of the top and
// bottom edges. Along that edge the panel starts at the icon and is pushed back so that it ends
// inside the work area.
std::optional<PanelPoint> tray_panel_position(std::span<const MonitorArea> monitors,
                                              const fw::TrayRect& anchor, PanelSize size);

}  // namespace vantorel
