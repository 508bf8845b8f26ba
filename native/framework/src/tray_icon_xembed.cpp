// The tray icon as GTK's XEmbed status icon, for desktops whose panel has a system tray but no
// StatusNotifierWatcher. Its clicks carry the button and state; the pointer's entering, moving
// and leaving come from the icon's own widget, which GTK keeps private but names through the
// X window the icon is embedded with.
#include <fmt/format.h>

#include "fw/log.h"
#include "tray_icon_backends.h"
// Last: Xlib's macros (Status, None) would clash with the names above.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

// Turns the signals of a GtkStatusIcon into TrayEvents for one listener. Button signals are
// connected at construction, while pointer signals wait until the icon is embedded and its widget
// can be found. Every event then goes through deliver, which adds the id and rectangle and calls
// the listener. The widget belongs to GTK, so embedded_ is a weak pointer that is null whenever
// there is nothing to watch. GtkStatusIcon is deprecated in GTK 3, hence the warnings held back
// down to the closing macro.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace fw::tray_detail {
namespace {

constexpr const char* kTarget = "fw::tray_icon";

// Any other number, such as 8 from a side button, gives nullopt, and the button handler then
// leaves the event to GTK.
std::optional<TrayButton> button_of(guint number) {
  switch (number) {
    case 1:
      return TrayButton::Left;
    case 2:
      return TrayButton::Middle;
    case 3:
      return TrayButton::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace

XEmbedIcon::XEmbedIcon(const TrayIconOptions& options, GdkPixbuf* image, Emit emit,
                       std::function<void()> embedded)
    : options_(options), emit_(std::move(emit)), embedded_changed_(std::move(embedded)) {
  // Without an image the icon starts empty, and set_image can fill it later.
  icon_ = adopt(image ? gtk_status_icon_new_from_pixbuf(image) : gtk_status_icon_new());
  gtk_status_icon_set_name(icon_.get(), options_.id.c_str());
  if (!options_.tooltip.empty())
    gtk_status_icon_set_tooltip_text(icon_.get(), options_.tooltip.c_str());

  const auto button = +[](GtkStatusIcon*, GdkEventButton* event, gpointer self) -> gboolean {
    auto* icon = static_cast<XEmbedIcon*>(self);
    const auto which = button_of(event->button);
    if (!which) return FALSE;
    TrayEvent tray;
    // GDK sends the ordinary presses of a double click as well, so a listener sees Down, Up, Down,
    // DoubleClick, Up.
    tray.kind =
        event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
    // The third press has already arrived as an ordinary one; passing this on too would report it
    // twice.
    if (event->type == GDK_3BUTTON_PRESS) return FALSE;
    tray.button = *which;
    tray.button_state =
        event->type == GDK_BUTTON_RELEASE ? TrayButtonState::Up : TrayButtonState::Down;
    tray.position = {event->x_root, event->y_root, TrayUnit::Logical};
    icon->deliver(std::move(tray));
    return TRUE;
  };
  g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(button), this);
  g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(button), this);
  // Swapped, so the handler gets this object first. The pointer is hooked up before the owner
  // hears of the change.
  g_signal_connect_swapped(icon_.get(), "notify::embedded", G_CALLBACK(+[](XEmbedIcon* self) {
                             self->watch_pointer();
                             if (self->embedded_changed_) self->embedded_changed_();
                           }),
                           this);
  // Covers an icon that is embedded already, for which no notification may follow. Otherwise this
  // returns at once and the handler above tries again.
  watch_pointer();
}

XEmbedIcon::~XEmbedIcon() {
  // The widget may outlive this object. Its handlers hold a raw pointer to this, and GObject would
  // later write null into the freed embedded_ if the weak pointer stayed registered.
  if (embedded_) {
    g_signal_handlers_disconnect_by_data(embedded_, this);
    g_object_remove_weak_pointer(G_OBJECT(embedded_), reinterpret_cast<gpointer*>(&embedded_));
  }
  g_signal_handlers_disconnect_by_data(icon_.get(), this);
}

void XEmbedIcon::set_visible(bool visible) {
  gtk_status_icon_set_visible(icon_.get(), visible);
}

void XEmbedIcon::set_image(GdkPixbuf* image) {
  gtk_status_icon_set_from_pixbuf(icon_.get(), image);
}

// Asks the X server for the colours published by the tray manager, the window that owns the tray
// selection of this screen. The answer is nullopt when the icon is not embedded, the display is
// not X11 or the property is absent or of another type.
std::optional<std::uint32_t> XEmbedIcon::tray_foreground() const {
  if (!gtk_status_icon_is_embedded(icon_.get())) return std::nullopt;
  auto* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  auto* screen = gdk_display_get_default_screen(display);
  // Each X screen has its own tray selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
  const auto selection =
      fmt::format("_NET_SYSTEM_TRAY_S{}", gdk_x11_screen_get_screen_number(screen));
  // The manager's window can vanish between the two requests, and an untrapped X error would end
  // the program.
  gdk_x11_display_error_trap_push(display);
  const ::Window manager = XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False));
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read =
      manager != 0 &&
      XGetWindowProperty(x, manager, XInternAtom(x, "_NET_SYSTEM_TRAY_COLORS", False), 0, 12, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success;
  gdk_x11_display_error_trap_pop_ignored(display);
  std::optional<std::uint32_t> colour;
  // A successful call does not mean the property exists: a missing one also returns Success, with
  // type None and format 0.
  if (read && data && type == XA_CARDINAL && format == 32) {
    // Format 32 arrives as longs, whatever their size.
    colour = tray_colours_foreground(
        std::span<const unsigned long>(reinterpret_cast<unsigned long*>(data), count));
  }
  // Outside the check above, since Xlib can hand back a buffer even when its contents are not
  // used.
  if (data) XFree(data);
  return colour;
}

std::optional<TrayRect> XEmbedIcon::rect() const {
  GdkRectangle area{};
  if (!gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr)) return std::nullopt;
  return TrayRect{static_cast<double>(area.x), static_cast<double>(area.y),
                  static_cast<double>(area.width), static_cast<double>(area.height),
                  TrayUnit::Logical};
}

// An exception must not unwind through the GTK signal code that called the handler, so a
// listener's std::exception is logged and ends here.
void XEmbedIcon::deliver(TrayEvent event) {
  event.id = options_.id;
  event.rect = rect();
  try {
    emit_(event);
  } catch (const std::exception& error) {
    log::error(kTarget, fmt::format("tray icon listener failed: {}", error.what()));
  }
}

// Goes from the icon's X window id to its GdkWindow, and from there to the widget GTK stores as
// that window's user data. Any step that finds nothing leaves embedded_ null, so a later call can
// try again; once a widget is watched, further calls do nothing and handlers are not connected
// twice.
void XEmbedIcon::watch_pointer() {
  if (embedded_ || !gtk_status_icon_is_embedded(icon_.get())) return;
  auto* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  const auto xid = gtk_status_icon_get_x11_window_id(icon_.get());
  auto* window = xid ? gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), xid) : nullptr;
  gpointer owner = nullptr;
  if (window) gdk_window_get_user_data(window, &owner);
  if (!owner || !GTK_IS_WIDGET(owner)) return;
  embedded_ = GTK_WIDGET(owner);
  // Clears embedded_ when GTK disposes of the widget, which lets the next embedding find its new
  // one.
  g_object_add_weak_pointer(G_OBJECT(embedded_), reinterpret_cast<gpointer*>(&embedded_));
  // X sends a window only the events it has asked for.
  gtk_widget_add_events(embedded_,
                        GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK);
  const auto crossing = +[](GtkWidget*, GdkEventCrossing* event, gpointer self) -> gboolean {
    TrayEvent tray;
    tray.kind = event->type == GDK_ENTER_NOTIFY ? TrayEventKind::Enter : TrayEventKind::Leave;
    tray.position = {event->x_root, event->y_root, TrayUnit::Logical};
    static_cast<XEmbedIcon*>(self)->deliver(std::move(tray));
    // FALSE lets GTK's own handling of the event go on.
    return FALSE;
  };
  g_signal_connect(embedded_, "enter-notify-event", G_CALLBACK(crossing), this);
  g_signal_connect(embedded_, "leave-notify-event", G_CALLBACK(crossing), this);
  const auto motion = +[](GtkWidget*, GdkEventMotion* event, gpointer self) -> gboolean {
    TrayEvent tray;
    tray.kind = TrayEventKind::Move;
    tray.position = {event->x_root, event->y_root, TrayUnit::Logical};
    static_cast<XEmbedIcon*>(self)->deliver(std::move(tray));
    return FALSE;
  };
  g_signal_connect(embedded_, "motion-notify-event", G_CALLBACK(motion), this);
  // GTK's tray icon rereads the tray's colours when the tray changes them.
  g_signal_connect_swapped(embedded_, "notify::fg-color", G_CALLBACK(+[](XEmbedIcon* self) {
                             // Shares the callback with embedding changes, so its owner can ask
                             // tray_foreground again in both cases.
                             if (self->embedded_changed_) self->embedded_changed_();
                           }),
                           this);
}

}  // namespace fw::tray_detail

G_GNUC_END_IGNORE_DEPRECATIONS
