/*
 * Checks the steps that turn an image and its settings into a tray icon. Pixel tests feed
 * hand-written bytes through the conversion and the recolouring and compare whole byte sequences,
 * so channel order and padding both count. The remaining tests cover picking a foreground colour,
 * parsing the configuration entry with its exact refusal texts, and the failure for an image that
 * cannot be read.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fw/gobject.h"
#include "fw/tray_icon.h"

namespace fw {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SniPixmap, RgbaRowsBecomeArgbInNetworkOrderWithoutRowPadding) {
  // Two pixels per row, rows padded to 12 bytes as pixbufs pad them.
  const Bytes rgba = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xEE, 0xEE, 0xEE, 0xEE,
                      0x01, 0x02, 0x03, 0xFF, 0xA1, 0xA2, 0xA3, 0x00, 0xEE, 0xEE, 0xEE, 0xEE};
  // The arguments are width, height, row stride and channels. Only 2 * 4 = 8 of each 12 bytes are
  // pixels, so the 0xEE filler must not appear, and 10 20 30 40 comes out as 40 10 20 30.
  EXPECT_EQ(sni_pixmap_bytes(rgba.data(), 2, 2, 12, 4),
            (Bytes{0x40, 0x10, 0x20, 0x30, 0x80, 0x50, 0x60, 0x70,  //
                   0xFF, 0x01, 0x02, 0x03, 0x00, 0xA1, 0xA2, 0xA3}));
}

TEST(SniPixmap, ImagesWithoutAlphaAreOpaque) {
  const Bytes rgb = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  EXPECT_EQ(sni_pixmap_bytes(rgb.data(), 2, 1, 6, 3),
            (Bytes{0xFF, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66}));
}

TEST(SniPixmap, NothingForAnEmptyOrUnknownLayout) {
  const Bytes one = {1, 2, 3, 4};
  EXPECT_TRUE(sni_pixmap_bytes(one.data(), 0, 1, 4, 4).empty());
  // Two channels are neither RGB nor RGBA, so the result is empty rather than a guess.
  EXPECT_TRUE(sni_pixmap_bytes(one.data(), 1, 1, 4, 2).empty());
}

TEST(TemplateImage, ShapeTakesTheColourAndKeepsItsAlpha) {
  auto image = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1));
  auto* pixels = gdk_pixbuf_get_pixels(image.get());
  const Bytes before = {0, 0, 0, 0xFF, 0, 0, 0, 0x30};
  std::copy(before.begin(), before.end(), pixels);
  // The colour reads as 0xRRGGBB. Recolouring works in place, so the result is read back through
  // the same pixel pointer.
  recolour_template(image.get(), 0xEEDDCC);
  EXPECT_EQ(Bytes(pixels, pixels + 8), (Bytes{0xEE, 0xDD, 0xCC, 0xFF, 0xEE, 0xDD, 0xCC, 0x30}));
}

TEST(TemplateImage, AnImageWithoutAlphaIsLeftAlone) {
  auto image = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1));
  auto* pixels = gdk_pixbuf_get_pixels(image.get());
  pixels[0] = 1;
  pixels[1] = 2;
  pixels[2] = 3;
  recolour_template(image.get(), 0xFFFFFF);
  EXPECT_EQ(Bytes(pixels, pixels + 3), (Bytes{1, 2, 3}));
}

TEST(TrayColours, TheForegroundIsTheFirstOfTheTraysFourColours) {
  // Foreground, error, warning and success colours, 16 bits a channel.
  const std::vector<unsigned long> colours = {0xFFFF, 0x8000, 0x00FF, 0xCCCC, 0,      0,
                                              0xEEEE, 0xEEEE, 0,      0,      0xAAAA, 0};
  // Each channel keeps its high byte, cut off rather than rounded: 0xFFFF, 0x8000 and 0x00FF give
  // FF, 80 and 00.
  EXPECT_EQ(tray_colours_foreground(colours), 0xFF8000u);
  EXPECT_EQ(tray_colours_foreground(std::vector<unsigned long>{0x1234, 0x5678, 0x9ABC}), 0x12569Au);
  // Past 16 bits a channel is full, not wrapped.
  EXPECT_EQ(tray_colours_foreground(std::vector<unsigned long>{0x1FFFF, 0, 0}), 0xFF0000u);
  // Two values cannot make up a colour of three channels, so there is no foreground.
  EXPECT_EQ(tray_colours_foreground(std::vector<unsigned long>{0xFFFF, 0xFFFF}), std::nullopt);
}

TEST(TrayIconOptions, ReadsTheConfigurationEntry) {
  auto options = parse_tray_icon_options(
      {{"id", "main"}, {"iconPath", "icons/tray.png"}, {"iconAsTemplate", true}, {"tooltip", "T"}});
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->id, "main");
  EXPECT_EQ(options->icon, "icons/tray.png");
  EXPECT_TRUE(options->icon_as_template);
  EXPECT_EQ(options->tooltip, "T");
}

TEST(TrayIconOptions, RefusesWhatItCannotUse) {
  const std::vector<std::pair<nlohmann::json, const char*>> cases = {
      {nlohmann::json::array(), "trayIcon: not an object"},
      {{{"id", "x"}}, "trayIcon: `iconPath` is missing"},
      {{{"iconPath", "a.png"}, {"menuOnLeftClick", false}},
       "trayIcon: unknown option `menuOnLeftClick`"},
      {{{"iconPath", 5}}, "trayIcon option `iconPath`: not a text"},
      {{{"iconPath", "a.png"}, {"iconAsTemplate", "yes"}},
       "trayIcon option `iconAsTemplate`: not a flag"},
  };
  for (const auto& [entry, error] : cases) {
    auto options = parse_tray_icon_options(entry);
    // The error may only be read from a failed result, so an accepted entry has to stop the test
    // here.
    ASSERT_FALSE(options) << entry;
    EXPECT_EQ(options.error(), error);
  }
}

TEST(TrayIcon, AnUnreadableImageFailsWithItsPath) {
  TrayIconOptions options;
  options.icon = "/nonexistent/tray.png";
  auto icon = TrayIcon::create(options, nullptr, {});
  ASSERT_FALSE(icon);
  // Only the prefix is compared, which leaves the wording of the underlying reason free to vary.
  EXPECT_TRUE(icon.error().starts_with("tray icon /nonexistent/tray.png: ")) << icon.error();
}

}  // namespace
}  // namespace fw
