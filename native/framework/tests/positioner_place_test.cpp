#include <gtest/gtest.h>

#include "fw/plugins/positioner_plugin.h"

namespace fw {
namespace {

TEST(PositionerPlace, UnderTheTrayIconCentredAndInsideTheWorkArea) {
  // A 1280x800 screen with a 24 px panel at the top (work area below it) or at the bottom.
  const ScreenRect top_area{0, 24, 1280, 776};
  const ScreenRect bottom_area{0, 0, 1280, 776};
  const struct {
    std::string_view name;
    ScreenRect icon, area;
    ScreenRect want;
  } cases[] = {
      {"top panel, middle", {600, 0, 24, 24}, top_area, {467, 24, 290, 600}},
      {"top panel, right edge", {1250, 0, 24, 24}, top_area, {990, 24, 290, 600}},
      {"top panel, left edge", {2, 0, 24, 24}, top_area, {0, 24, 290, 600}},
      {"bottom panel: above the icon", {600, 776, 24, 24}, bottom_area, {467, 176, 290, 600}},
      {"second monitor to the right",
       {2500, 0, 24, 24},
       {1280, 24, 1280, 776},
       {2270, 24, 290, 600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_at_tray(290, 600, c.icon, c.area), c.want) << c.name;
  }
}

TEST(PositionerPlace, UnderThePointerInsideTheWorkArea) {
  const ScreenRect area{0, 24, 1280, 776};
  EXPECT_EQ(place_at_pointer(290, 600, 640, 100, area), (ScreenRect{495, 100, 290, 600}));
  // Too low for the window below the pointer: it moves up to the bottom of the work area.
  EXPECT_EQ(place_at_pointer(290, 600, 640, 700, area), (ScreenRect{495, 200, 290, 600}));
  // Larger than the work area: its top-left corner stays reachable.
  EXPECT_EQ(place_at_pointer(2000, 1000, 640, 300, area), (ScreenRect{0, 24, 2000, 1000}));
}

}  // namespace
}  // namespace fw
