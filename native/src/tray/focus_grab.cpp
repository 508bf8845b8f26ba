#include "tray/focus_grab.h"

// Xlib's macros (Status, Bool, ...) stay inside this file.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <map>

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;

// Per X window, since when a grab holds its focus. Main thread only, like the display's events.
std::map<::Window, Clock::time_point>& grabbed_since() {
  static std::map<::Window, Clock::time_point> windows;
  return windows;
}

// XInput's mode values for these equal the core ones (NotifyGrab, NotifyUngrab, ...).
void note(::Window window, bool focus_out, int mode) {
  switch (mode) {
    case XINotifyGrab:
    case XINotifyPassiveGrab:
      if (focus_out) grabbed_since().insert_or_assign(window, Clock::now());
      break;
    case XINotifyWhileGrabbed:
      // The focus moves while some grab lasts; whether it was ours to begin with decides.
      break;
    default:
      grabbed_since().erase(window);
      break;
  }
}

// GDK reads focus changes as XInput 2 events where the server has the extension, else as core
// events; both carry the mode.
GdkFilterReturn record_focus_mode(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type == FocusOut || event->type == FocusIn) {
    note(event->xfocus.window, event->type == FocusOut, event->xfocus.mode);
  } else if (event->type == GenericEvent && event->xcookie.data != nullptr &&
             (event->xcookie.evtype == XI_FocusOut || event->xcookie.evtype == XI_FocusIn)) {
    const auto* focus = static_cast<const XIFocusOutEvent*>(event->xcookie.data);
    note(focus->event, event->xcookie.evtype == XI_FocusOut, focus->mode);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void watch_focus_grabs() {
  static const bool watching = [] {
    gdk_window_add_filter(nullptr, record_focus_mode, nullptr);
    return true;
  }();
  (void)watching;
}

std::optional<std::chrono::steady_clock::time_point> focus_taken_by_grab_since(GtkWindow* window) {
  auto* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !GDK_IS_X11_WINDOW(surface)) return std::nullopt;
  const auto found = grabbed_since().find(GDK_WINDOW_XID(surface));
  if (found == grabbed_since().end()) return std::nullopt;
  return found->second;
}

}  // namespace vantorel
