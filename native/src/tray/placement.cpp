#include "tray/placement.h"

#include <algorithm>
#include <cmath>

namespace vantorel {
namespace {

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

enum class Edge { Top, Bottom, Left, Right };

Box logical(const ScreenArea& area, double scale) {
  return {area.x / scale, area.y / scale, (area.x + area.width) / scale,
          (area.y + area.height) / scale};
}

Box intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool empty(const Box& box) {
  return box.right <= box.left || box.bottom <= box.top;
}

// The edge whose reserved strip the point lies in, the one it lies deepest in when it is in a
// corner; nothing when it lies in the work area.
std::optional<Edge> reserved_edge(const Box& work, double x, double y) {
  std::optional<Edge> edge;
  double depth = 0;
  const auto consider = [&](Edge candidate, double inside) {
    if (inside > depth) {
      depth = inside;
      edge = candidate;
    }
  };
  // Half-open like the work area itself: its bottom and right lines lie outside it.
  consider(Edge::Top, work.top - y);
  consider(Edge::Bottom, y - work.bottom + 1);
  consider(Edge::Left, work.left - x);
  consider(Edge::Right, x - work.right + 1);
  return edge;
}

// `start` moved back as little as needed to keep `length` within [low, high); `low` wins when
// the length does not fit at all.
double fit(double start, double length, double low, double high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

std::optional<PanelPoint> tray_panel_position(std::span<const MonitorArea> monitors,
                                              const fw::TrayRect& anchor, PanelSize size) {
  const double width = size.width;
  const double height = size.height;
  for (const auto& monitor : monitors) {
    if (monitor.scale <= 0) continue;
    const Box screen = logical(monitor.geometry, monitor.scale);
    Box work = intersect(logical(monitor.workarea, monitor.scale), screen);
    if (empty(work)) work = screen;
    const double unit = anchor.unit == fw::TrayUnit::Physical ? monitor.scale : 1;
    const Box icon{anchor.x / unit, anchor.y / unit, (anchor.x + anchor.width) / unit,
                   (anchor.y + anchor.height) / unit};
    const double x = (icon.left + icon.right) / 2;
    const double y = (icon.top + icon.bottom) / 2;
    if (x < screen.left || x >= screen.right || y < screen.top || y >= screen.bottom) continue;

    const Edge edge =
        reserved_edge(work, x, y)
            .value_or(y < (screen.top + screen.bottom) / 2 ? Edge::Top : Edge::Bottom);
    double left = 0;
    double top = 0;
    switch (edge) {
      case Edge::Top:
        top = std::max(work.top, icon.bottom);
        break;
      case Edge::Bottom:
        top = std::min(work.bottom, icon.top) - height;
        break;
      case Edge::Left:
        left = std::max(work.left, icon.right);
        break;
      case Edge::Right:
        left = std::min(work.right, icon.left) - width;
        break;
    }
    if (edge == Edge::Top || edge == Edge::Bottom) {
      left = fit(icon.left, width, work.left, work.right);
    } else {
      top = fit(icon.top, height, work.top, work.bottom);
    }
    // Whatever the panel's size, it stays on the monitor.
    left = fit(left, width, screen.left, screen.right);
    top = fit(top, height, screen.top, screen.bottom);
    return PanelPoint{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))};
  }
  return std::nullopt;
}

}  // namespace vantorel
