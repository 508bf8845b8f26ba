// What the menu bar's items do, and the keys that reach them from every window.
#include <gtk/gtk.h>

#include "fw/app.h"
#include "fw/gobject.h"
#include "fw/log.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::menu";

struct AcceleratorTarget {
  App* app;
  std::string label;  // the window the key was pressed in
  std::string id;
};

gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  auto* target = static_cast<AcceleratorTarget*>(data);
  // Under the accessory policy there is no menu bar; the key then belongs to the page.
  if (target->app->activation_policy() != ActivationPolicy::Regular) return FALSE;
  return target->app->choose_menu_item(target->id, target->app->window(target->label)) ? TRUE
                                                                                       : FALSE;
}

}  // namespace

void App::set_menu(AppMenu menu) {
  menu_ = std::move(menu);
  for (auto* existing : windows()) attach_menu_accelerators(*existing);
}

void App::on_menu_event(MenuEventListener listener) {
  menu_listeners_.push_back(std::move(listener));
}

bool App::choose_menu_item(const std::string& id, Window* window) {
  const AppMenuItem* item = menu_.find(id);
  if (!item || !item->enabled) return false;
  GtkWindow* gtk = window ? window->gtk_window() : nullptr;
  switch (item->role) {
    case MenuRole::Custom: {
      const MenuEvent event{item->id};
      // A listener may add listeners; iterate over the ones present now.
      const auto listeners = menu_listeners_;
      for (const auto& listener : listeners) listener(*this, event);
      return true;
    }
    case MenuRole::Quit:
      exit(0);
      return true;
    case MenuRole::Hide:
      for (auto* each : windows()) {
        if (each->visible()) gtk_window_iconify(each->gtk_window());
      }
      return true;
    case MenuRole::CloseWindow:
      if (window) window->request_close();
      return window != nullptr;
    case MenuRole::Minimize:
      if (gtk) gtk_window_iconify(gtk);
      return gtk != nullptr;
    case MenuRole::Zoom:
      if (window) window->toggle_maximize();
      return window != nullptr;
    case MenuRole::Fullscreen: {
      if (!gtk) return false;
      GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtk));
      const bool full =
          surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
      if (full) {
        gtk_window_unfullscreen(gtk);
      } else {
        gtk_window_fullscreen(gtk);
      }
      return true;
    }
    case MenuRole::HideOthers:
      // Other programs' windows are not ours to hide on this desktop.
      return true;
    case MenuRole::Undo:
    case MenuRole::Redo:
    case MenuRole::Cut:
    case MenuRole::Copy:
    case MenuRole::Paste:
    case MenuRole::SelectAll:
    case MenuRole::Separator:
      // The web view acts on the edit keys itself.
      return false;
  }
  return false;
}

void App::attach_menu_accelerators(Window& window) {
  static constexpr const char* kGroupKey = "fw-menu-accelerators";
  GtkWindow* gtk = window.gtk_window();
  if (auto* previous = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(gtk), kGroupKey))) {
    gtk_window_remove_accel_group(gtk, previous);
    g_object_set_data(G_OBJECT(gtk), kGroupKey, nullptr);
  }
  const auto group = adopt(gtk_accel_group_new());
  for (const auto& sub : menu_.submenus) {
    for (const auto& item : sub.items) {
      if (item.accelerator.empty() || !item.enabled) continue;
      guint key = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(item.accelerator.c_str(), &key, &modifiers);
      if (key == 0) {
        log::warn(kTarget, "menu item `" + item.text + "` has an accelerator GTK cannot use");
        continue;
      }
      auto* target = new AcceleratorTarget{this, window.label(), item.id};
      GClosure* closure = g_cclosure_new(
          G_CALLBACK(on_accelerator), target,
          +[](gpointer data, GClosure*) { delete static_cast<AcceleratorTarget*>(data); });
      gtk_accel_group_connect(group.get(), key, modifiers, GTK_ACCEL_VISIBLE, closure);
    }
  }
  gtk_window_add_accel_group(gtk, group.get());
  // The window holds the group from here on; the data entry only marks which one is ours.
  g_object_set_data(G_OBJECT(gtk), kGroupKey, group.get());
}

void App::set_activation_policy(ActivationPolicy policy) {
  policy_ = policy;
  for (auto* each : windows()) apply_activation_policy(*each);
}

void App::apply_activation_policy(Window& window) {
  window.set_in_taskbar(policy_ == ActivationPolicy::Regular);
}

}  // namespace fw
