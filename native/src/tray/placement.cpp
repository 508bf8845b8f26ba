#include "tray/placement.h"

#include <cmath>

namespace vantorel {

std::optional<PanelPoint> tray_panel_position(std::span<const MonitorArea> monitors, int pointer_x,
                                              int pointer_y,
                                              const std::optional<fw::TrayRect>& icon, int width) {
  for (const auto& monitor : monitors) {
    if (monitor.scale <= 0) continue;
    const double left = monitor.x / monitor.scale;
    const double top = monitor.y / monitor.scale;
    const double right = left + monitor.width / monitor.scale;
    const double bottom = top + monitor.height / monitor.scale;
    if (pointer_x < left || pointer_x >= right || pointer_y < top || pointer_y >= bottom) continue;
    double icon_x = pointer_x;
    if (icon) icon_x = icon->unit == fw::TrayUnit::Physical ? icon->x / monitor.scale : icon->x;
    // An icon exactly `width` from the edge keeps its x.
    const double x = icon_x + width > right ? right - width : icon_x;
    return PanelPoint{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(top))};
  }
  return std::nullopt;
}

}  // namespace vantorel
