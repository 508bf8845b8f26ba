#pragma once
// Window placement next to the tray icon or the pointer, for the native side only: no page may
// call this group's commands, so the plugin answers each as not supported.
#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "fw/plugin.h"

namespace fw {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A window of `width` x `height` centred under the tray icon, or above it when the icon sits in
// the lower half of the work area (a bottom panel), then moved inside the work area.
ScreenRect place_at_tray(int width, int height, const ScreenRect& icon,
                         const ScreenRect& work_area);
// A window centred under the pointer, moved inside the work area.
ScreenRect place_at_pointer(int width, int height, int x, int y, const ScreenRect& work_area);

// The same for a real window, on the monitor that holds the icon or the pointer (main thread).
void move_to_tray(GtkWindow* window, const ScreenRect& icon);
void move_to_pointer(GtkWindow* window);

class PositionerPlugin : public Plugin {
 public:
  PositionerPlugin();
  std::string_view name() const override { return "positioner"; }

  // The tray hook: where the icon was last seen (its events carry the rectangle).
  void set_tray_icon(const ScreenRect& icon) { tray_icon_ = icon; }
  const std::optional<ScreenRect>& tray_icon() const { return tray_icon_; }
  // Under the tray icon when it has been seen, else under the pointer.
  void move_to_tray_or_pointer(GtkWindow* window) const;

 private:
  std::optional<ScreenRect> tray_icon_;
};

}  // namespace fw
