// The tray icon's configuration entry and its image in the forms the two hosts take.
#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "fw/gobject.h"
#include "fw/tray_icon.h"

namespace fw {

// Members left out keep the defaults of TrayIconOptions; only `iconPath` is required. An unknown
// key is an error, so a misspelt option does not pass unnoticed.
Result<TrayIconOptions> parse_tray_icon_options(const nlohmann::json& entry) {
  if (!entry.is_object()) return fail("trayIcon: not an object");
  TrayIconOptions options;
  for (const auto& [key, value] : entry.items()) {
    const auto wrong = [&](const char* type) {
      return fail(fmt::format("trayIcon option `{}`: not {}", key, type));
    };
    if (key == "id" || key == "iconPath" || key == "tooltip") {
      if (!value.is_string()) return wrong("a text");
      const auto text = value.get<std::string>();
      if (key == "id") options.id = text;
      if (key == "iconPath") options.icon = text;
      if (key == "tooltip") options.tooltip = text;
    } else if (key == "iconAsTemplate") {
      if (!value.is_boolean()) return wrong("a flag");
      options.icon_as_template = value.get<bool>();
    } else {
      return fail(fmt::format("trayIcon: unknown option `{}`", key));
    }
  }
  // Also catches an `iconPath` that is present but empty. Whether the file can be read is not
  // checked here.
  if (options.icon.empty()) return fail("trayIcon: `iconPath` is missing");
  return options;
}

// Turns RGB or RGBA pixels into the form a StatusNotifierItem sends: alpha first, then red, green
// and blue, with no padding between rows. The RGBA bytes 10 20 30 80 become 80 10 20 30; without
// an alpha channel the first byte is 0xFF, fully opaque. Sizes or channel counts it cannot handle
// give an empty result.
std::vector<std::uint8_t> sni_pixmap_bytes(const std::uint8_t* pixels, int width, int height,
                                           int rowstride, int channels) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows start `rowstride` bytes apart, which may be more than the pixels fill: 22 RGB pixels
    // take 66 bytes, often padded to 68. Widening before the multiplication keeps the offset from
    // overflowing an int.
    const auto* row = pixels + static_cast<std::ptrdiff_t>(y) * rowstride;
    for (int x = 0; x < width; ++x) {
      const auto* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
      out.push_back(channels == 4 ? pixel[3] : 0xFF);
      out.push_back(pixel[0]);
      out.push_back(pixel[1]);
      out.push_back(pixel[2]);
    }
  }
  return out;
}

// Overwrites the colour of each pixel in place and leaves alpha alone, since alpha carries the
// shape. An image without alpha is left as it is: it would turn into a solid block. `colour` is
// 0xRRGGBB, so 0x3366CC gives 0x33, 0x66 and 0xCC.
void recolour_template(GdkPixbuf* pixbuf, std::uint32_t colour) {
  if (!pixbuf || !gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
    return;
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  auto* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const auto red = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  const auto green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  const auto blue = static_cast<std::uint8_t>(colour & 0xFF);
  for (int y = 0; y < height; ++y) {
    auto* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      auto* pixel = row + static_cast<std::ptrdiff_t>(x) * 4;
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  }
}

// The first three values are red, green and blue with 16 bits each, of which the upper 8 are kept:
// 0xFFFF, 0x8000, 0x1234 give 0xFF8012. Larger values are capped first, or they would spill into
// the neighbouring channel.
std::optional<std::uint32_t> tray_colours_foreground(std::span<const unsigned long> values) {
  if (values.size() < 3) return std::nullopt;
  std::uint32_t colour = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    colour = (colour << 8) | static_cast<std::uint32_t>(std::min(values[i], 0xFFFFUL) >> 8);
  }
  return colour;
}

std::uint32_t theme_foreground() {
  // A window's own text colour, as a panel drawn in the same theme uses it.
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  // The index -1 means the last element of the path, here the window just added. GTK windows carry
  // this class, so the theme's rules for them apply without a real window.
  gtk_widget_path_iter_add_class(path, -1, "background");
  const auto style = adopt(gtk_style_context_new());
  gtk_style_context_set_path(style.get(), path);
  if (auto* screen = gdk_screen_get_default()) gtk_style_context_set_screen(style.get(), screen);
  GdkRGBA colour{};
  gtk_style_context_get_color(style.get(), GTK_STATE_FLAG_NORMAL, &colour);
  gtk_widget_path_unref(path);
  // Clamped, then rounded to the nearest step: 0.5 * 255 = 127.5 becomes 128. The theme colour's
  // alpha is not used.
  const auto channel = [](double value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
}

}  // namespace fw
