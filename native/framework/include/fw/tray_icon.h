#pragma once
// The application's icon in the desktop's notification area. It is shown as a
// StatusNotifierItem when a StatusNotifierWatcher is on the session bus, and as an XEmbed status
// icon while there is none; it follows the watcher when it comes and goes. The icon has no menu:
// every click reaches the listener.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fw/result.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GDBusConnection GDBusConnection;

namespace fw {

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Up, Down };
// Physical: device pixels of the X screen. Logical: GDK's coordinates (device pixels divided by
// the scale factor).
enum class TrayUnit { Physical, Logical };

struct TrayPoint {
  double x = 0, y = 0;
  TrayUnit unit = TrayUnit::Physical;
  friend bool operator==(const TrayPoint&, const TrayPoint&) = default;
};

struct TrayRect {
  double x = 0, y = 0, width = 0, height = 0;
  TrayUnit unit = TrayUnit::Physical;
  friend bool operator==(const TrayRect&, const TrayRect&) = default;
};

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  std::string id;  // the icon's identifier
  // Clicks only.
  TrayButton button = TrayButton::Left;
  TrayButtonState button_state = TrayButtonState::Up;
  TrayPoint position;  // the pointer
  // Known only where the host tells where the icon is (the XEmbed icon does, a
  // StatusNotifierItem host does not).
  std::optional<TrayRect> rect;
};

struct TrayIconOptions {
  std::string id = "main";
  // A PNG file; a relative path is taken below the application's resource folder.
  std::filesystem::path icon;
  // The image is a shape in its alpha channel only: it is drawn in the colour the desktop's
  // panel draws its own symbols in, so it shows on light and dark panels alike.
  bool icon_as_template = false;
  std::string tooltip;
};

// One "trayIcon" entry of the configuration: {"id", "iconPath", "iconAsTemplate", "tooltip"};
// unknown keys are refused so a typo fails at once.
Result<TrayIconOptions> parse_tray_icon_options(const nlohmann::json& entry);

// Non-premultiplied RGBA rows (GdkPixbuf layout) to the StatusNotifierItem pixmap layout: ARGB32
// in network byte order, rows packed. Three-channel images count as opaque.
std::vector<std::uint8_t> sni_pixmap_bytes(const std::uint8_t* pixels, int width, int height,
                                           int rowstride, int channels);
// Gives every pixel the colour 0xRRGGBB and keeps its alpha (pixbufs with alpha only).
void recolour_template(GdkPixbuf* pixbuf, std::uint32_t colour);
// The foreground colour (0xRRGGBB) of an XEmbed system tray's _NET_SYSTEM_TRAY_COLORS value:
// twelve 16-bit channels, foreground red, green and blue first. Nothing for a shorter value.
std::optional<std::uint32_t> tray_colours_foreground(std::span<const unsigned long> values);
// The colour the desktop's GTK theme draws text and symbols in on its windows and panels: light
// under a dark theme (or a dark preference), dark under a light one.
std::uint32_t theme_foreground();

class TrayIcon {
 public:
  using Listener = std::function<void(const TrayEvent&)>;
  enum class Backend { Hidden, StatusNotifierItem, StatusIcon };

  // Loads the image (failing when it cannot be read) and shows the icon on the session bus
  // `bus` (null: the process's session bus); events reach `listener` on the main thread.
  static Result<std::unique_ptr<TrayIcon>> create(const TrayIconOptions& options,
                                                  GDBusConnection* bus, Listener listener);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Where the icon is shown at the moment.
  Backend backend() const;

  struct Impl;

 private:
  explicit TrayIcon(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace fw
