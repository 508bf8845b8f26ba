// The tray icon: a StatusNotifierItem while the desktop has a watcher, the XEmbed status icon
// while it has none. The watcher may start after the program (a panel restarting, a session
// still coming up), so its name is watched for the whole life of the icon.
#include "fw/tray_icon.h"

#include <fmt/format.h>

#include "fw/log.h"
#include "tray_icon_backends.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::tray_icon";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

Result<GObjectPtr<GdkPixbuf>> load_image(const TrayIconOptions& options) {
  GError* raw = nullptr;
  auto image = adopt(gdk_pixbuf_new_from_file(options.icon.c_str(), &raw));
  GErrorPtr error(raw);
  if (!image) {
    return fail(fmt::format("tray icon {}: {}", options.icon.string(),
                            error ? error->message : "cannot be read"));
  }
  return image;
}

// The template shape in `colour`, on a copy with alpha that we own alone (the loader may share
// its pixels).
GObjectPtr<GdkPixbuf> tinted(GdkPixbuf* shape, std::uint32_t colour) {
  auto copy = adopt(gdk_pixbuf_add_alpha(shape, FALSE, 0, 0, 0));
  if (copy) recolour_template(copy.get(), colour);
  return copy;
}

}  // namespace

struct TrayIcon::Impl {
  TrayIconOptions options;
  // The image as loaded; a template is shown in the colour of the panel it is on.
  GObjectPtr<GdkPixbuf> image;
  Listener listener;
  GObjectPtr<GDBusConnection> bus;
  std::unique_ptr<tray_detail::StatusNotifierItem> item;
  std::unique_ptr<tray_detail::XEmbedIcon> xembed;
  guint watch_id = 0;
  bool watcher_present = false;
  // Bumped whenever the watcher comes or goes, so a late answer to an earlier registration
  // cannot switch the backend back.
  unsigned generation = 0;
  Backend backend = Backend::Hidden;

  std::vector<gulong> settings_handlers;
  guint restyle_source = 0;

  ~Impl() {
    if (restyle_source != 0) g_source_remove(restyle_source);
    if (watch_id != 0) g_bus_unwatch_name(watch_id);
    if (auto* settings = gtk_settings_get_default()) {
      for (const auto id : settings_handlers) g_signal_handler_disconnect(settings, id);
    }
  }

  // The image as the given host is to show it: a template takes the colour the host's panel
  // draws its own symbols in. A tray that names that colour is followed; a StatusNotifier host
  // does not say, and the GTK theme the desktop shares with its panel stands in.
  GObjectPtr<GdkPixbuf> image_for(Backend host) {
    if (!options.icon_as_template) return retain(image.get());
    std::optional<std::uint32_t> colour;
    if (host == Backend::StatusIcon && xembed) colour = xembed->tray_foreground();
    auto shown = tinted(image.get(), colour.value_or(theme_foreground()));
    return shown ? std::move(shown) : retain(image.get());
  }

  // The panel's appearance may have changed: every host gets the image anew.
  void restyle() {
    if (!options.icon_as_template) return;
    if (item) item->set_image(image_for(Backend::StatusNotifierItem).get());
    if (xembed) xembed->set_image(image_for(Backend::StatusIcon).get());
  }

  // From a tray's signal: GTK is still embedding the icon, which a new image must not disturb.
  void restyle_later() {
    if (restyle_source != 0) return;
    restyle_source = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          self->restyle_source = 0;
          self->restyle();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void follow_theme() {
    auto* settings = gtk_settings_get_default();
    if (!settings || !options.icon_as_template) return;
    for (const char* signal :
         {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme"}) {
      settings_handlers.push_back(g_signal_connect_swapped(
          settings, signal, G_CALLBACK(+[](Impl* self) { self->restyle(); }), this));
    }
  }

  void emit(const TrayEvent& event) {
    if (listener) listener(event);
  }

  tray_detail::Emit emitter() {
    return [this](const TrayEvent& event) { emit(event); };
  }

  void show_xembed() {
    if (!gdk_display_get_default()) {
      backend = Backend::Hidden;
      return;
    }
    if (!xembed) {
      xembed = std::make_unique<tray_detail::XEmbedIcon>(
          options, image_for(Backend::StatusIcon).get(), emitter(), [this] { restyle_later(); });
    }
    xembed->set_visible(true);
    backend = Backend::StatusIcon;
  }

  void hide_xembed() {
    if (xembed) xembed->set_visible(false);
  }

  void try_register() {
    if (!watcher_present || !item || !item->named()) return;
    const unsigned asked = generation;
    item->register_with_watcher([this, asked](Status registered) {
      if (asked != generation) return;
      if (!registered) {
        log::warn(kTarget, fmt::format("the status notifier watcher refused the tray icon: {}",
                                       registered.error()));
        show_xembed();
        return;
      }
      hide_xembed();
      backend = Backend::StatusNotifierItem;
      log::debug(kTarget, "tray icon shown through the status notifier watcher");
    });
  }
};

TrayIcon::TrayIcon(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TrayIcon::~TrayIcon() = default;

TrayIcon::Backend TrayIcon::backend() const {
  return impl_->backend;
}

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const TrayIconOptions& options,
                                                   GDBusConnection* bus, Listener listener) {
  auto image = load_image(options);
  if (!image) return fail(image.error());
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->image = std::move(*image);
  impl->listener = std::move(listener);
  if (bus) {
    impl->bus = retain(bus);
  } else {
    GError* raw = nullptr;
    impl->bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!impl->bus) {
      log::warn(kTarget, fmt::format("no session bus ({}): the tray icon needs a system tray",
                                     error ? error->message : "unknown cause"));
    }
  }
  auto* raw_impl = impl.get();
  if (impl->bus) {
    impl->item = std::make_unique<tray_detail::StatusNotifierItem>(
        impl->bus.get(), options, impl->image_for(Backend::StatusNotifierItem).get(),
        impl->emitter(), [raw_impl] { raw_impl->try_register(); });
    if (!impl->item->exported()) impl->item.reset();
  }
  impl->follow_theme();
  if (impl->item) {
    impl->watch_id = g_bus_watch_name_on_connection(
        impl->bus.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, const char*, gpointer data) {
          auto* self = static_cast<Impl*>(data);
          self->watcher_present = true;
          ++self->generation;
          self->try_register();
        },
        +[](GDBusConnection*, const char*, gpointer data) {
          auto* self = static_cast<Impl*>(data);
          self->watcher_present = false;
          ++self->generation;
          self->show_xembed();
        },
        raw_impl, nullptr);
  } else {
    impl->show_xembed();
  }
  return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(impl)));
}

}  // namespace fw
