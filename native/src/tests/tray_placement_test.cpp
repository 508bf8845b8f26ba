#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tray/placement.h"

namespace vantorel {
namespace {

using fw::TrayRect;
using fw::TrayUnit;

struct PlacementCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  TrayRect anchor;
  std::optional<PanelPoint> expected;
  PanelSize size{250, 300};
  friend void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }
};

MonitorArea monitor(ScreenArea geometry, ScreenArea workarea = {}, double scale = 1) {
  return {geometry, workarea, scale};
}

// 1440 x 900 without a reserved strip, and the same with a 30-point panel at each edge.
const MonitorArea kLaptop = monitor({0, 0, 1440, 900});
const MonitorArea kTopPanel = monitor({0, 0, 1440, 900}, {0, 30, 1440, 870});
const MonitorArea kBottomPanel = monitor({0, 0, 1440, 900}, {0, 0, 1440, 870});
const MonitorArea kLeftPanel = monitor({0, 0, 1440, 900}, {48, 0, 1392, 900});
const MonitorArea kRightPanel = monitor({0, 0, 1440, 900}, {0, 0, 1392, 900});
// Right of the laptop, twice as dense: physical x 2880 is logical x 1440. Its panel is at the
// bottom, 60 device pixels high.
const MonitorArea kRetina = monitor({2880, 0, 2880, 1800}, {2880, 0, 2880, 1740}, 2);
const MonitorArea kRetinaLower = monitor({2880, 200, 2880, 1800}, {2880, 260, 2880, 1740}, 2);

TrayRect icon(double x, double y, TrayUnit unit = TrayUnit::Logical) {
  const double side = unit == TrayUnit::Logical ? 22 : 44;
  return {x, y, side, side, unit};
}
TrayRect point(double x, double y, TrayUnit unit = TrayUnit::Physical) {
  return {x, y, 0, 0, unit};
}

class TrayPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TrayPlacement, PanelCorner) {
  const auto& c = GetParam();
  EXPECT_EQ(tray_panel_position(c.monitors, c.anchor, c.size), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , TrayPlacement,
    ::testing::Values(
        // A panel at the top: the panel opens right under it at the icon's x, pushed left to
        // end at the monitor's right edge.
        PlacementCase{"TopIconKeepsItsX", {kTopPanel}, icon(1000, 4), PanelPoint{1000, 30}},
        PlacementCase{
            "TopIconNearTheEdgeIsPushedLeft", {kTopPanel}, icon(1300, 4), PanelPoint{1190, 30}},
        PlacementCase{"TopIconExactlyOneWidthFromTheEdgeKeepsItsX",
                      {kTopPanel},
                      icon(1190, 4),
                      PanelPoint{1190, 30}},
        PlacementCase{"TopClickPoint", {kTopPanel}, point(700, 12), PanelPoint{700, 30}},
        PlacementCase{"TopPushedByItsRealWidth",
                      {kTopPanel},
                      icon(1300, 4),
                      PanelPoint{1150, 30},
                      PanelSize{290, 300}},
        // A panel at the bottom: the tray panel ends on the panel's upper edge.
        PlacementCase{"BottomClickPoint", {kBottomPanel}, point(1200, 885), PanelPoint{1190, 570}},
        PlacementCase{"BottomIcon", {kBottomPanel}, icon(300, 874), PanelPoint{300, 570}},
        // Vertical panels: beside the panel, at the icon's height, pushed up to fit.
        PlacementCase{"LeftPanel", {kLeftPanel}, point(20, 200), PanelPoint{48, 200}},
        PlacementCase{"LeftPanelLowIconPushedUp", {kLeftPanel}, icon(12, 850), PanelPoint{48, 600}},
        PlacementCase{"RightPanel", {kRightPanel}, point(1420, 10), PanelPoint{1142, 10}},
        // Nothing reserved (a panel that keeps no strip, or no window manager to tell): the
        // nearer of top and bottom, beside the icon.
        PlacementCase{
            "UnreservedTopIconOpensBelowIt", {kLaptop}, icon(1000, 0), PanelPoint{1000, 22}},
        PlacementCase{
            "UnreservedBottomIconOpensAboveIt", {kLaptop}, icon(600, 878), PanelPoint{600, 578}},
        PlacementCase{"UnreservedBottomPointOpensAboveIt",
                      {kLaptop},
                      point(1200, 700),
                      PanelPoint{1190, 400}},
        // The panel never leaves the monitor, also when it is taller than the room left.
        PlacementCase{"TallerThanTheRoomStaysOnTheMonitor",
                      {kBottomPanel},
                      point(100, 890),
                      PanelPoint{100, 0},
                      PanelSize{250, 1000}},
        // Monitors of other densities: the one holding the anchor decides the scale.
        PlacementCase{"SecondMonitorHalvesAPhysicalPoint",
                      {kLaptop, kRetina},
                      point(4000, 1770),
                      PanelPoint{2000, 570}},
        PlacementCase{"SecondMonitorPushesLeftOfItsOwnEdge",
                      {kLaptop, kRetina},
                      point(5700, 1770),
                      PanelPoint{2630, 570}},
        PlacementCase{"SecondMonitorWorkAreaInLogicalPoints",
                      {kLaptop, kRetinaLower},
                      point(4000, 210),
                      PanelPoint{2000, 130}},
        PlacementCase{
            "LogicalIconIsNotScaled", {kLaptop, kRetina}, icon(2000, 880), PanelPoint{2000, 570}},
        // The right edge belongs to the next monitor: left <= x < left + width.
        PlacementCase{"PointOnTheBoundaryBelongsToTheRightMonitor",
                      {kLaptop, kRetina},
                      point(2880, 1780),
                      PanelPoint{1440, 570}},
        PlacementCase{"PointOffEveryMonitor", {kLaptop}, point(1500, 5), std::nullopt},
        PlacementCase{"PointBelowTheMonitor", {kLaptop}, point(100, 900), std::nullopt},
        PlacementCase{"NoMonitors", {}, point(10, 10), std::nullopt},
        // Mirrored monitors: the first listed one decides the scale.
        PlacementCase{"FirstHoldingMonitorWins",
                      {monitor({0, 0, 2880, 1800}, {}, 2), kLaptop},
                      icon(1300, 0, TrayUnit::Physical),
                      PanelPoint{650, 22}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vantorel
