#include "tray/tray_panel.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <optional>

#include "tray/focus_grab.h"

namespace vantorel {
namespace {

struct Panel {
  PanelAttributes attributes;
  guint pending_hide = 0;  // the source that hides it, while one is waiting
};

struct HideRequest {
  fw::App* app;
  std::string label;
};

// Below the priority of GDK's event source, so the events already read from the display (a
// shortcut's key press after the grab's focus change) come first.
constexpr int kHidePriority = G_PRIORITY_DEFAULT + 1;

// Main thread only, like every window.
std::map<std::string, Panel>& registry() {
  static std::map<std::string, Panel> panels;
  return panels;
}

// Move only: no resize, minimise, maximise or close offered by the window manager. The page
// still sets the size (set_size), which a non-resizable GtkWindow would not let it shrink.
void restrict_functions(GtkWidget* widget) {
  if (auto* window = gtk_widget_get_window(widget)) gdk_window_set_functions(window, GDK_FUNC_MOVE);
}

// A key grab takes the focus only for as long as the keys are down; this long at most the panel
// waits for it to come back before it counts as lost.
constexpr auto kGrabGrace = std::chrono::milliseconds(500);
constexpr guint kGrabRecheckMs = 50;

void schedule_hide(fw::App& app, const std::string& label,
                   std::optional<std::chrono::milliseconds> delay);

gboolean hide_unless_focused(gpointer data) {
  const auto* request = static_cast<HideRequest*>(data);
  auto& all = registry();
  auto panel = all.find(request->label);
  if (panel == all.end()) return G_SOURCE_REMOVE;
  panel->second.pending_hide = 0;
  auto* target = request->app->window(request->label);
  // A focus change that ended with the panel focused again (focus following the pointer hands
  // it over twice when the panel appears under the pointer) keeps it.
  if (!target || gtk_window_is_active(target->gtk_window())) return G_SOURCE_REMOVE;
  if (const auto since = focus_taken_by_grab_since(target->gtk_window());
      since && std::chrono::steady_clock::now() - *since < kGrabGrace) {
    schedule_hide(*request->app, request->label, std::chrono::milliseconds(kGrabRecheckMs));
    return G_SOURCE_REMOVE;
  }
  target->hide();
  return G_SOURCE_REMOVE;
}

void schedule_hide(fw::App& app, const std::string& label,
                   std::optional<std::chrono::milliseconds> delay) {
  auto* request = new HideRequest{&app, label};
  const auto free_request = [](gpointer data) { delete static_cast<HideRequest*>(data); };
  registry()[label].pending_hide =
      delay ? g_timeout_add_full(kHidePriority, static_cast<guint>(delay->count()),
                                 hide_unless_focused, request, free_request)
            : g_idle_add_full(kHidePriority, hide_unless_focused, request, free_request);
}

}  // namespace

fw::Status make_tray_panel(fw::App& app, const std::string& label) {
  auto* window = app.window(label);
  if (!window) return fw::fail(fmt::format("no window labelled `{}`", label));
  auto* gtk = window->gtk_window();
  gtk_window_set_decorated(gtk, FALSE);
  gtk_window_set_keep_above(gtk, TRUE);
  gtk_window_set_skip_taskbar_hint(gtk, TRUE);
  gtk_window_set_skip_pager_hint(gtk, TRUE);
  // It takes the keyboard and reports losing the focus, which hides it.
  gtk_window_set_accept_focus(gtk, TRUE);
  gtk_window_set_focus_on_map(gtk, TRUE);
  // After the window's own realize handler, which offers what its options allow.
  g_signal_connect_after(gtk, "realize", G_CALLBACK(restrict_functions), nullptr);
  restrict_functions(GTK_WIDGET(gtk));
  watch_focus_grabs();
  registry()[label] = Panel{};
  return {};
}

void order_out_panel(fw::App& app, const std::string& label) {
  auto& panels = registry();
  auto found = panels.find(label);
  if (found == panels.end()) return;
  if (!app.window(label)) {
    // Released with its window.
    panels.erase(found);
    return;
  }
  if (found->second.pending_hide != 0) return;
  schedule_hide(app, label, std::nullopt);
}

std::optional<PanelAttributes> find_panel(const std::string& label) {
  auto& panels = registry();
  auto found = panels.find(label);
  if (found == panels.end()) return std::nullopt;
  return found->second.attributes;
}

}  // namespace vantorel
