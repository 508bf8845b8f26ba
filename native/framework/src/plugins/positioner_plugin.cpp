/*
 * Places a window beside the tray icon or at the pointer and keeps it within the work area of the
 * monitor concerned. The placing functions are pure arithmetic on rectangles; the moving functions
 * ask GTK for the window size and the monitor, then apply the result. Only the position is
 * applied, never a size. The plugin uses the tray icon's rectangle when it has one and the pointer
 * otherwise.
 */
#include "fw/plugins/positioner_plugin.h"

#include <algorithm>

namespace fw {
namespace {

// Keeps [start, start + size) inside [low, low + room); a window larger than the room starts at
// its beginning, so its title and top-left corner stay reachable.
int inside(int start, int size, int low, int room) {
  // The outer max has the last word. With low 0 and room 1920, a start of 1900 and size 400 give
  // 1520, while a size of 2000 gives -80 and then 0.
  return std::max(low, std::min(start, low + room - size));
}

ScreenRect within(int x, int y, int width, int height, const ScreenRect& area) {
  return {inside(x, width, area.x, area.width), inside(y, height, area.y, area.height), width,
          height};
}

ScreenRect work_area_at(int x, int y) {
  auto* display = gdk_display_get_default();
  auto* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  // Without a display or monitor a large area from the origin stands in, so positions are still
  // kept from going negative.
  if (!monitor) return {0, 0, 1 << 15, 1 << 15};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

void move(GtkWindow* window, const ScreenRect& target) {
  gtk_window_move(window, target.x, target.y);
}

}  // namespace

ScreenRect place_at_tray(int width, int height, const ScreenRect& icon,
                         const ScreenRect& work_area) {
  const int centre_x = icon.x + icon.width / 2;
  const int centre_y = icon.y + icon.height / 2;
  // An icon in the upper half of the work area gets the window under it, one in the lower half
  // above it. For an icon at 1800,0 of 24x24, a 300x400 window and a work area at 0,24 of
  // 1920x1056, y is 24 and x is 1662, pulled back to 1620.
  const bool below = centre_y < work_area.y + work_area.height / 2;
  const int y = below ? icon.y + icon.height : icon.y - height;
  return within(centre_x - width / 2, y, width, height, work_area);
}

ScreenRect place_at_pointer(int width, int height, int x, int y, const ScreenRect& work_area) {
  return within(x - width / 2, y, width, height, work_area);
}

void move_to_tray(GtkWindow* window, const ScreenRect& icon) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  const auto area = work_area_at(icon.x + icon.width / 2, icon.y + icon.height / 2);
  move(window, place_at_tray(width, height, icon, area));
}

void move_to_pointer(GtkWindow* window) {
  auto* display = gdk_display_get_default();
  auto* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  auto* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // With no pointer device the window stays where it is.
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  move(window, place_at_pointer(width, height, x, y, work_area_at(x, y)));
}

PositionerPlugin::PositionerPlugin() {
  for (const char* name : {"move_window", "move_window_constrained", "set_tray_icon_state"}) {
    commands_.add_unsupported(name);
  }
}

void PositionerPlugin::move_to_tray_or_pointer(GtkWindow* window) const {
  if (tray_icon_) {
    move_to_tray(window, *tray_icon_);
  } else {
    move_to_pointer(window);
  }
}

}  // namespace fw
