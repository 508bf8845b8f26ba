#include <gtest/gtest.h>

#include <vector>

#include "tray/placement.h"

namespace vantorel {
namespace {

using fw::TrayRect;
using fw::TrayUnit;

struct PlacementCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  int pointer_x, pointer_y;
  std::optional<TrayRect> icon;
  std::optional<PanelPoint> expected;
};

const MonitorArea kLaptop{0, 0, 1440, 900, 1};
// Right of the laptop, twice as dense: physical x 2880 is logical x 1440.
const MonitorArea kRetina{2880, 0, 2880, 1800, 2};
const MonitorArea kRetinaLower{2880, 200, 2880, 1800, 2};

TrayRect logical_icon(double x) {
  return {x, 0, 22, 22, TrayUnit::Logical};
}
TrayRect physical_icon(double x) {
  return {x, 0, 44, 44, TrayUnit::Physical};
}

class TrayPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TrayPlacement, PanelCorner) {
  const auto& c = GetParam();
  EXPECT_EQ(tray_panel_position(c.monitors, c.pointer_x, c.pointer_y, c.icon), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , TrayPlacement,
    ::testing::Values(
        PlacementCase{"IconLeftOfTheEdgeKeepsItsX",
                      {kLaptop},
                      1000,
                      5,
                      logical_icon(1000),
                      PanelPoint{1000, 0}},
        PlacementCase{"IconNearTheEdgeIsPushedLeft",
                      {kLaptop},
                      1300,
                      5,
                      logical_icon(1300),
                      PanelPoint{1150, 0}},
        PlacementCase{"IconExactlyOneWidthFromTheEdgeKeepsItsX",
                      {kLaptop},
                      1150,
                      5,
                      logical_icon(1150),
                      PanelPoint{1150, 0}},
        PlacementCase{"PhysicalIconOnAPlainMonitor",
                      {kLaptop},
                      1300,
                      5,
                      physical_icon(1300),
                      PanelPoint{1150, 0}},
        // The pointer on the dense monitor: its logical rectangle begins at 1440, the icon's
        // physical x is halved, and y is that monitor's logical top.
        PlacementCase{"SecondMonitorHalvesAPhysicalIcon",
                      {kLaptop, kRetina},
                      2000,
                      10,
                      physical_icon(4000),
                      PanelPoint{2000, 0}},
        PlacementCase{"SecondMonitorPushesLeftOfItsOwnEdge",
                      {kLaptop, kRetina},
                      2800,
                      10,
                      physical_icon(5600),
                      PanelPoint{2590, 0}},
        PlacementCase{"SecondMonitorTopInLogicalPoints",
                      {kLaptop, kRetinaLower},
                      2000,
                      150,
                      physical_icon(4000),
                      PanelPoint{2000, 100}},
        PlacementCase{"LogicalIconIsNotScaled",
                      {kLaptop, kRetina},
                      2000,
                      10,
                      logical_icon(2000),
                      PanelPoint{2000, 0}},
        // The right edge belongs to the next monitor: left <= x < left + width.
        PlacementCase{"PointerOnTheBoundaryBelongsToTheRightMonitor",
                      {kLaptop, kRetina},
                      1440,
                      10,
                      physical_icon(2880),
                      PanelPoint{1440, 0}},
        PlacementCase{"WithoutAnIconThePointerStandsForIt",
                      {kLaptop},
                      1400,
                      5,
                      std::nullopt,
                      PanelPoint{1150, 0}},
        PlacementCase{
            "PointerOffEveryMonitor", {kLaptop}, 1500, 5, logical_icon(1000), std::nullopt},
        PlacementCase{
            "PointerBelowTheMonitor", {kLaptop}, 100, 900, logical_icon(100), std::nullopt},
        PlacementCase{"NoMonitors", {}, 10, 10, logical_icon(10), std::nullopt},
        // Mirrored monitors: the first listed one decides the scale.
        PlacementCase{"FirstHoldingMonitorWins",
                      {{0, 0, 2880, 1800, 2}, kLaptop},
                      100,
                      5,
                      physical_icon(1300),
                      PanelPoint{650, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vantorel
