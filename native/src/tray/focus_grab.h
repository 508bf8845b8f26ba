#pragma once
// A global shortcut's key grab takes the focus from the focused window for the length of the
// press (X mode NotifyGrab) and gives it back afterwards. That is no loss of focus by the user:
// hiding the tray panel on it would leave the shortcut unable to hide the panel, since the press
// would find it hidden already and show it again.
#include <gtk/gtk.h>

#include <chrono>
#include <optional>

namespace vantorel {

// Starts noting how the focus leaves each window; once per process is enough.
void watch_focus_grabs();
// When the window's focus went away to a grab that still lasts; nothing when it did not, or when
// the focus has moved on normally since.
std::optional<std::chrono::steady_clock::time_point> focus_taken_by_grab_since(GtkWindow* window);

}  // namespace vantorel
