#pragma once
// The two ways the tray icon is shown; TrayIcon switches between them as the desktop's
// StatusNotifierWatcher comes and goes.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "fw/gobject.h"
#include "fw/tray_icon.h"

namespace fw::tray_detail {

using Emit = std::function<void(const TrayEvent&)>;

// An org.kde.StatusNotifierItem object at /StatusNotifierItem under a bus name of its own.
class StatusNotifierItem {
 public:
  // Exports the object and asks for the bus name; `ready` runs once the name is owned.
  StatusNotifierItem(GDBusConnection* bus, const TrayIconOptions& options, GdkPixbuf* image,
                     Emit emit, std::function<void()> ready);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  bool exported() const { return object_id_ != 0; }
  bool named() const { return named_; }
  const std::string& bus_name() const { return bus_name_; }

  // Hands the item to the watcher; `done` gets the outcome (main thread).
  void register_with_watcher(std::function<void(Status)> done);
  // Shows another image; hosts hear of it and fetch it again.
  void set_image(GdkPixbuf* image);

 private:
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection*, const char*, const char*, const char*,
                               const char* property, GError**, gpointer self);

  GObjectPtr<GDBusConnection> bus_;
  TrayIconOptions options_;
  GObjectPtr<GdkPixbuf> image_;
  Emit emit_;
  std::function<void()> ready_;
  std::string bus_name_;
  guint object_id_ = 0;
  guint name_id_ = 0;
  bool named_ = false;
  GObjectPtr<GCancellable> cancellable_;
};

// The XEmbed status icon of GTK, for desktops without a watcher.
class XEmbedIcon {
 public:
  // `embedded` runs whenever the icon enters a tray or the tray's colours change.
  XEmbedIcon(const TrayIconOptions& options, GdkPixbuf* image, Emit emit,
             std::function<void()> embedded);
  ~XEmbedIcon();
  XEmbedIcon(const XEmbedIcon&) = delete;
  XEmbedIcon& operator=(const XEmbedIcon&) = delete;

  void set_visible(bool visible);
  void set_image(GdkPixbuf* image);
  // The colour the tray asks its icons to draw symbols in (_NET_SYSTEM_TRAY_COLORS); nothing
  // when the icon is in no tray or the tray does not say.
  std::optional<std::uint32_t> tray_foreground() const;

 private:
  void watch_pointer();
  std::optional<TrayRect> rect() const;
  void deliver(TrayEvent event);

  TrayIconOptions options_;
  Emit emit_;
  std::function<void()> embedded_changed_;
  GObjectPtr<GtkStatusIcon> icon_;
  GtkWidget* embedded_ = nullptr;  // the icon's own widget while it lives (weak pointer)
};

}  // namespace fw::tray_detail
