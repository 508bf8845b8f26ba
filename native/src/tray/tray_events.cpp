#include "tray/tray_events.h"

#include <gtk/gtk.h>

#include <vector>

#include "fw/plugins/positioner_plugin.h"
#include "tray/placement.h"

namespace vantorel {
namespace {

std::vector<MonitorArea> monitors_of(GdkDisplay* display) {
  std::vector<MonitorArea> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    auto* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const double scale = gdk_monitor_get_scale_factor(monitor);
    const auto device = [scale](const GdkRectangle& r) {
      return ScreenArea{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    };
    monitors.push_back({device(area), device(work), scale});
  }
  return monitors;
}

// The rectangle in GDK's coordinates, for the positioner plugin's tray hook.
fw::ScreenRect logical_rect(GdkDisplay* display, const fw::TrayRect& rect) {
  double scale = 1;
  if (rect.unit == fw::TrayUnit::Physical) {
    // Every monitor of one X screen shares GDK's scale factor.
    if (auto* monitor = gdk_display_get_monitor(display, 0)) {
      scale = gdk_monitor_get_scale_factor(monitor);
    }
  }
  return {static_cast<int>(rect.x / scale), static_cast<int>(rect.y / scale),
          static_cast<int>(rect.width / scale), static_cast<int>(rect.height / scale)};
}

bool has_name(const std::optional<nlohmann::json>& name) {
  // Blanks count as a name; only a missing, non-text or empty value counts as none.
  return name && name->is_string() && !name->get_ref<const std::string&>().empty();
}

}  // namespace

void show_tray(fw::App& app) {
  auto* window = app.window(kTrayLabel);
  if (!window) return;
  if (window->visible()) {
    window->hide();
    return;
  }
  window->show();
  window->focus();
}

void position_tray(fw::App& app, const fw::TrayRect& anchor) {
  auto* window = app.window(kTrayLabel);
  if (!window) return;
  auto* gtk = window->gtk_window();
  int width = 0;
  int height = 0;
  // The size the page gave its panel, also while it is hidden.
  gtk_window_get_size(gtk, &width, &height);
  const auto target = tray_panel_position(monitors_of(gtk_widget_get_display(GTK_WIDGET(gtk))),
                                          anchor, PanelSize{width, height});
  if (!target) return;
  // Also while hidden: the click that follows the pointer's entry shows it here.
  gtk_window_move(gtk, target->x, target->y);
}

void position_tray(fw::App& app, const fw::TrayEvent& event) {
  // Where the host does not tell where the icon is, the point it reports stands for it.
  const auto& at = event.position;
  position_tray(app, event.rect.value_or(fw::TrayRect{at.x, at.y, 0, 0, at.unit}));
}

TrayAction tray_action(const std::optional<nlohmann::json>& name, const fw::TrayEvent& event) {
  if (!has_name(name)) return TrayAction::Ignore;
  if (event.kind == fw::TrayEventKind::Enter) return TrayAction::Place;
  if (event.kind == fw::TrayEventKind::Click && event.button == fw::TrayButton::Left &&
      event.button_state == fw::TrayButtonState::Up) {
    return TrayAction::Toggle;
  }
  return TrayAction::Ignore;
}

void tray_event_handler(fw::App& app, const fw::Store& store, const fw::TrayEvent& event) {
  // Read anew at every event: a name stored by the onboarding counts from the next one on.
  const auto name = store.get("name");
  if (!has_name(name)) return;
  if (event.rect) {
    if (auto* positioner = app.plugin<fw::PositionerPlugin>()) {
      if (auto* display = gdk_display_get_default()) {
        positioner->set_tray_icon(logical_rect(display, *event.rect));
      }
    }
  }
  switch (tray_action(name, event)) {
    case TrayAction::Place:
      position_tray(app, event);
      break;
    case TrayAction::Toggle:
      show_tray(app);
      break;
    case TrayAction::Ignore:
      break;
  }
}

void install_tray_event_handler(fw::App& app, std::shared_ptr<fw::Store> data_store) {
  app.on_tray_event([store = std::move(data_store)](fw::App& owner, const fw::TrayEvent& event) {
    if (store) tray_event_handler(owner, *store, event);
  });
}

}  // namespace vantorel
