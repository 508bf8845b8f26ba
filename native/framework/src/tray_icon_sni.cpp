// The tray icon as a StatusNotifierItem: an object on the session bus that the desktop's
// watcher lists and its hosts draw. Hosts call Activate for a left click, SecondaryActivate for a
// middle click and ContextMenu for a right click, each with the pointer's position on the screen.
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>

#include "fw/log.h"
#include "tray_icon_backends.h"

namespace fw::tray_detail {
namespace {

constexpr const char* kTarget = "fw::tray_icon";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// What hosts expect of an item without a menu.
constexpr const char* kNoMenu = "/NO_DBUSMENU";

// GDBus checks incoming calls against this description before it calls the handlers, so on_method
// can rely on the argument types given here. Names and types must stay in step with on_method and
// on_property: a property answered with another type than the one declared is an error.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The result belongs to `node` and must not be freed by the caller. It is null if the description
// cannot be parsed.
GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// With no element to take the type from, the array has to be told it. Its type must still be
// a(iiay), as declared for the pixmap properties.
GVariant* empty_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Gives a list with one size of the icon, or an empty list without an image. The returned variant
// is floating: whoever puts it into a container or hands it to GDBus passes it on without an
// unref.
GVariant* pixmaps_of(GdkPixbuf* image) {
  if (!image) return empty_pixmaps();
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  auto bytes = sni_pixmap_bytes(gdk_pixbuf_read_pixels(image), width, height,
                                gdk_pixbuf_get_rowstride(image), gdk_pixbuf_get_n_channels(image));
  // Copies the bytes, so `bytes` may go at the end of the function. The "@" in the next format
  // inserts this variant as it is, and the pixmap takes it over.
  GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
  GVariant* pixmap = g_variant_new("(ii@ay)", width, height, data);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

// Hosts report a click as one finished call, not as press and release, so the state is already Up.
TrayEvent click(const std::string& id, TrayButton button, int x, int y) {
  TrayEvent event;
  event.kind = TrayEventKind::Click;
  event.id = id;
  event.button = button;
  event.button_state = TrayButtonState::Up;
  event.position = {static_cast<double>(x), static_cast<double>(y), TrayUnit::Physical};
  return event;
}

}  // namespace

// The object is exported before the name is requested, so whoever sees the name can already reach
// the object. The name is granted later, from the main loop; until then named() is false and the
// item is not ready for register_with_watcher.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, const TrayIconOptions& options,
                                       GdkPixbuf* image, Emit emit, std::function<void()> ready)
    : bus_(retain(bus)),
      options_(options),
      image_(retain(image)),
      emit_(std::move(emit)),
      ready_(std::move(ready)),
      cancellable_(adopt(g_cancellable_new())) {
  static std::atomic<unsigned> serial{0};
  // The process id and a counter keep names apart between programs and between items of one
  // program: process 4242 gets "org.kde.StatusNotifierItem-4242-1", then "-4242-2".
  bus_name_ = fmt::format("org.kde.StatusNotifierItem-{}-{}", getpid(), ++serial);
  static const GDBusInterfaceVTable vtable{&on_method, &on_property, nullptr, {}};
  GError* raw = nullptr;
  // GDBus keeps `this` as a bare pointer, which is why the item cannot be copied and unregisters
  // itself in its destructor. The path is fixed, so a second item on the same connection gets 0
  // here while the first one is exported.
  object_id_ = g_dbus_connection_register_object(bus_.get(), kItemPath, interface_info(), &vtable,
                                                 this, nullptr, &raw);
  GErrorPtr error(raw);
  // Without an object no name is requested either. exported() stays false, which tells the owner
  // to do without this item.
  if (object_id_ == 0) {
    log::warn(kTarget, fmt::format("cannot export the status notifier item: {}",
                                   error ? error->message : "unknown cause"));
    return;
  }
  // Without queueing, a name that is already taken is reported through the second callback at once
  // instead of being waited for.
  name_id_ = g_bus_own_name_on_connection(
      bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      +[](GDBusConnection*, const char*, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // Set before `ready_` runs, because TrayIcon answers it with try_register, which gives up
        // while named() is false.
        item->named_ = true;
        if (item->ready_) item->ready_();
      },
      +[](GDBusConnection*, const char* name, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // This callback also runs when the name was never obtained; only a name that was held
        // counts as lost. The flag is therefore read before it is cleared.
        if (item->named_) log::warn(kTarget, fmt::format("lost the bus name {}", name));
        item->named_ = false;
      },
      this, nullptr);
}

// The cancel makes a registration still under way end without calling `done`, whose captures may
// be gone by then. Giving up the name and the object stops GDBus from calling back with a pointer
// to a destroyed item.
StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancellable_.get());
  if (name_id_ != 0) g_bus_unown_name(name_id_);
  if (object_id_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_id_);
}

void StatusNotifierItem::register_with_watcher(std::function<void(Status)> done) {
  // Owned by the call until it ends; a cancelled call never touches the item again.
  auto* pending = new std::function<void(Status)>(std::move(done));
  // The watcher's bus name is also its interface name, so it is passed twice. Only the item's bus
  // name is sent: hosts look for the object at the fixed path below it. The -1 asks for the
  // default timeout, after which `done` gets an error.
  g_dbus_connection_call(
      bus_.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      cancellable_.get(),
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership before anything can return, so the callback is freed after a cancel too.
        std::unique_ptr<std::function<void(Status)>> callback(
            static_cast<std::function<void(Status)>*>(data));
        GError* raw = nullptr;
        const GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
        GErrorPtr error(raw);
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        // This runs inside a C callback of GLib, which an exception must not pass through.
        try {
          if (error) {
            (*callback)(fail(error->message));
          } else {
            (*callback)({});
          }
        } catch (const std::exception& e) {
          log::error(kTarget, fmt::format("tray icon registration: {}", e.what()));
        }
      },
      pending);
}

// The image is replaced before the signal goes out: NewIcon carries no pixels, and hosts answer it
// by reading IconPixmap, which is built from `image_`. Without an exported object there is no one
// to tell, and the image is only kept.
void StatusNotifierItem::set_image(GdkPixbuf* image) {
  image_ = retain(image);
  if (object_id_ == 0) return;
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, "NewIcon", nullptr,
                                nullptr);
}

void StatusNotifierItem::on_method(GDBusConnection*, const char*, const char*, const char*,
                                   const char* method, GVariant* parameters,
                                   GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name = method;
  // Split off first because its arguments are an int and a text, not the two ints read below. It
  // gets an empty reply, so hosts see no error, and causes no event.
  if (name == "Scroll") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  // Answered first: the host waits for the reply, not for what the click does.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // By now the host has its reply, so a listener that throws can only be logged. The exception
  // must not leave this function, which GLib calls from C.
  try {
    if (name == "Activate") {
      // Hosts report no hovering: the pointer is taken to enter the icon where it clicks, so
      // what follows the pointer's entry happens before the click, as on desktops that tell.
      TrayEvent enter;
      enter.kind = TrayEventKind::Enter;
      enter.id = item->options_.id;
      enter.position = {static_cast<double>(x), static_cast<double>(y), TrayUnit::Physical};
      item->emit_(enter);
      item->emit_(click(item->options_.id, TrayButton::Left, x, y));
    } else if (name == "SecondaryActivate") {
      // Middle and right clicks go out alone; only Activate is preceded by an Enter event.
      item->emit_(click(item->options_.id, TrayButton::Middle, x, y));
    } else if (name == "ContextMenu") {
      item->emit_(click(item->options_.id, TrayButton::Right, x, y));
    }
  } catch (const std::exception& error) {
    log::error(kTarget, fmt::format("tray icon listener failed: {}", error.what()));
  }
}

// Answers from the current options and image, so each read of the icon reflects the last
// set_image. The variants are returned floating and GDBus takes them over.
GVariant* StatusNotifierItem::on_property(GDBusConnection*, const char*, const char*, const char*,
                                          const char* property, GError**, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const auto& options = item->options_;
  const std::string_view name = property;
  const auto text = [](const std::string& value) { return g_variant_new_string(value.c_str()); };
  if (name == "Category") return text("ApplicationStatus");
  if (name == "Id") return text(options.id);
  // The title is what a host can show as the icon's name; without a tooltip the id stands in, so
  // it is not left blank.
  if (name == "Title") return text(options.tooltip.empty() ? options.id : options.tooltip);
  if (name == "Status") return text("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmaps_of(item->image_.get());
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
  if (name == "ToolTip") {
    // The four parts are icon name, icon pixmaps, title and text. The tooltip goes into the title,
    // and the others stay empty.
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), options.tooltip.c_str(), "");
  }
  // False tells hosts that a left click is to call Activate instead of opening a menu.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // The property has the type object path, which cannot be empty, so even an item without a menu
  // must name a valid path.
  if (name == "Menu") return g_variant_new_object_path(kNoMenu);
  // IconThemePath, IconName, OverlayIconName, AttentionIconName, AttentionMovieName.
  return text("");
}

}  // namespace fw::tray_detail
