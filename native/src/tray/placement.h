#pragma once
// Where the tray panel goes: under the icon, on the monitor that holds the pointer, pushed left
// so that a panel of the placement width stays on that monitor.
#include <optional>
#include <span>

#include "fw/tray_icon.h"

namespace vantorel {

// The configured width of the tray window, in logical points.
inline constexpr int kTrayPlacementWidth = 290;

struct MonitorArea {
  // Device pixels, desktop coordinates.
  double x = 0, y = 0, width = 0, height = 0;
  double scale = 1;
};

struct PanelPoint {
  int x = 0, y = 0;
  friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

// The panel's top-left corner in logical points, or nothing when no monitor holds the pointer
// (`pointer_x`, `pointer_y` in logical points). Without an icon rectangle the pointer's x stands
// for the icon's.
std::optional<PanelPoint> tray_panel_position(std::span<const MonitorArea> monitors, int pointer_x,
                                              int pointer_y,
                                              const std::optional<fw::TrayRect>& icon,
                                              int width = kTrayPlacementWidth);

}  // namespace vantorel
