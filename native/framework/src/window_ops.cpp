// The window operations that pages call by command; the construction and signal wiring of a
// window live in window.cpp.
#include <fmt/format.h>

#include "fw/window.h"

namespace fw {
namespace {

// Kept on the GtkWindow so a later call can take the previous backdrop away again.
constexpr const char* kEffectProviderKey = "fw-effect-provider";
// A transparent window's clear background gives way to this class (window.cpp).
constexpr const char* kEffectClass = "fw-effect";
constexpr const char* kUncompositedClass = "fw-uncomposited";

GdkMonitor* monitor_of(GtkWindow* window) {
  auto* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
    if (auto* monitor = gdk_display_get_monitor_at_window(display, gdk_window)) return monitor;
  }
  if (auto* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_monitor(display, 0);
}

}  // namespace

void Window::set_size(int width, int height) {
  // Also for a window the user may not resize, and for a hidden one (it shows at that size).
  const bool narrower = min_width_ && width < *min_width_;
  const bool lower = min_height_ && height < *min_height_;
  if (narrower) min_width_ = width;
  if (lower) min_height_ = height;
  if (narrower || lower) apply_size_limits();
  gtk_window_resize(window_, width, height);
}

PixelSize Window::outer_size() const {
  const int scale = scale_factor();
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // The window's own size leaves out a frame GTK draws (shadow, resize border): for a page
  // that draws its title bar, as on the platforms with an overlay title bar, the window is
  // its page.
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    // With the window manager's frame, where it draws one.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    width += frame.width - gdk_window_get_width(gdk_window);
    height += frame.height - gdk_window_get_height(gdk_window);
  }
  return {width * scale, height * scale};
}

int Window::scale_factor() const {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

std::string Window::title() const {
  const char* title = gtk_window_get_title(window_);
  return title ? title : "";
}

void Window::set_title(const std::string& title) {
  gtk_window_set_title(window_, title.c_str());
}

void Window::set_always_on_top(bool on_top) {
  gtk_window_set_keep_above(window_, on_top);
}

bool Window::maximized() const {
  return gtk_window_is_maximized(window_);
}

void Window::toggle_maximize() {
  if (maximized()) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

void Window::minimize() {
  gtk_window_iconify(window_);
}

void Window::center() {
  auto* monitor = monitor_of(window_);
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

Status Window::start_dragging() {
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    return fail(fmt::format("window `{}` is not shown", label()));
  }
  auto* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  auto* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device to drag the window with");
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The page asks while its mouse button is held, so the drag follows the primary button.
  gdk_window_begin_move_drag_for_device(gdk_window, pointer, GDK_BUTTON_PRIMARY, x, y,
                                        gtk_get_current_event_time());
  return {};
}

void Window::set_effect(std::optional<int> radius) {
  auto* style = gtk_widget_get_style_context(GTK_WIDGET(window_));
  if (auto* previous = static_cast<GtkStyleProvider*>(
          g_object_get_data(G_OBJECT(window_), kEffectProviderKey))) {
    gtk_style_context_remove_provider(style, previous);
  }
  gtk_style_context_remove_class(style, kEffectClass);
  if (!radius) {
    g_object_set_data(G_OBJECT(window_), kEffectProviderKey, nullptr);
    return;
  }
  auto* provider = gtk_css_provider_new();
  // Without a compositor nothing shows through a window: the corners outside the rounding
  // would be black, so the backdrop fills the whole window, the frame GTK draws included.
  const auto css = fmt::format(
      "window.{0} {{ background-color: rgba(28, 28, 30, 0.86); border-radius: {1}px; }} "
      "window.{0} decoration {{ border-radius: {1}px; }} "
      "window.{0}.{2}, window.{0}.{2} decoration {{ border-radius: 0; }} "
      "window.{0}.{2} decoration {{ box-shadow: none; background-color: rgb(24, 24, 26); }}",
      kEffectClass, *radius, kUncompositedClass);
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_class(style, kEffectClass);
  // The window holds the only reference from here on and drops it with itself.
  g_object_set_data_full(G_OBJECT(window_), kEffectProviderKey, provider, g_object_unref);
}

void Window::request_close() {
  notify(window_event::CloseRequested{});
}

}  // namespace fw

namespace fw {

void Window::set_in_taskbar(bool in_taskbar) {
  const bool skip = !in_taskbar || options_.skip_taskbar || pinned_off_taskbar_;
  gtk_window_set_skip_taskbar_hint(window_, skip);
  gtk_window_set_skip_pager_hint(window_, skip);
}

void Window::pin_off_taskbar() {
  pinned_off_taskbar_ = true;
  set_in_taskbar(false);
}

}  // namespace fw
