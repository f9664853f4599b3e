// SPDX-License-Identifier: MIT
#include "report/window_placement.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

// GoogleTest finds PrintTo through the namespace of its argument, so it must be declared where
// QRect is. The macros open Qt's namespace when Qt was built with one and do nothing otherwise. A
// failed check then reads like "1004x733 at (504, 0)".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.width() << "x" << rect.height() << " at (" << rect.left() << ", " << rect.top() << ")";
}
QT_END_NAMESPACE

namespace parvane {
namespace {

// A search window of 500 x 300 with a frame of 2 px, as a window manager draws it.
const QRect kSearch(0, 0, 504, 304);
// The figure at full size; its window adds a frame of 2 px and a toolbar of 29 px.
const QSize kFigure(1000, 700);
// What the window adds to the figure: 2 + 2 = 4 px across and 2 + 2 + 29 = 33 px down. At full
// size the frame is thus 1004 x 733, the size seen in most cases.
const QSize kChrome(4, 33);
const QRect kWide(0, 0, 1920, 1200);

// QRect::center rounds down, and the centre of a 504 x 304 rectangle at the origin is (251, 151),
// so subtracting that puts both centres on the same pixel. On 1600 x 1200 the centre is (799, 599)
// and the window's corner lands at (548, 448).
QRect Centred(const QRect& area) { return QRect(area.center() - QPoint(251, 151), kSearch.size()); }

// `open_frames` holds the top left corners of the charts already open. `expected` gives the
// anchor's place, the chart's frame, the figure's density and whether the chart covers the anchor.
struct PlacementCase {
  const char* behaviour;
  QRect anchor;
  QRect available;
  bool may_move_anchor;
  std::vector<QPoint> open_frames;
  Placement expected;
};

// clang-format off
const PlacementCase kPlacementCases[] = {
    {"to the right with the tops level", kSearch, kWide, true, {},
     {kSearch, QRect(504, 0, 1004, 733), 1, false}},
    {"each open window moves the next 30 px down and right", kSearch, kWide, true, {{504, 0}, {534, 30}},
     {kSearch, QRect(564, 60, 1004, 733), 1, false}},
    {"a window closed in the cascade leaves its place to the next", kSearch, kWide, true, {{504, 0}, {564, 60}},
     {kSearch, QRect(534, 30, 1004, 733), 1, false}},
    {"below with the left edges level where the right has no room", kSearch, QRect(0, 0, 1280, 1200), true, {},
     {kSearch, QRect(0, 304, 1004, 733), 1, false}},
    {"the cascade goes on down where the right has no room", QRect(1400, 0, 504, 304), kWide, true, {{916, 304}, {916, 334}},
     {QRect(1400, 0, 504, 304), QRect(916, 364, 1004, 733), 1, false}},
    {"with no room left down and right the cascade steps up", kSearch, QRect(0, 0, 1280, 1037), true, {{0, 304}},
     {kSearch, QRect(30, 304, 1004, 733), 1, false}},
    {"a search window low on the screen: the chart's top is raised to fit", QRect(100, 800, 504, 304), kWide, true, {},
     {QRect(100, 800, 504, 304), QRect(604, 467, 1004, 733), 1, false}},
    {"the usable area leaves out a panel and starts on a second screen", QRect(1930, 40, 504, 304),
     QRect(1920, 32, 1920, 1168), true, {{2434, 40}}, {QRect(1930, 40, 504, 304), QRect(2464, 70, 1004, 733), 1, false}},
    {"centred on 1600 x 1200: the search window moves to the left edge once", Centred(QRect(0, 0, 1600, 1200)),
     QRect(0, 0, 1600, 1200), true, {}, {QRect(0, 448, 504, 304), QRect(504, 448, 1004, 733), 1, false}},
    {"centred on 1920 x 1080: moved, and the chart raised to fit", Centred(QRect(0, 0, 1920, 1080)),
     QRect(0, 0, 1920, 1080), true, {}, {QRect(0, 388, 504, 304), QRect(504, 347, 1004, 733), 1, false}},
    {"centred on 1366 x 768: moved, and the figure drawn smaller beside it", Centred(QRect(0, 0, 1366, 768)),
     QRect(0, 0, 1366, 768), true, {}, {QRect(0, 232, 504, 304), QRect(504, 135, 862, 633), 0.858, false}},
    {"moved back after the first chart: not moved again, and the chart covers it raised",
     Centred(QRect(0, 0, 1600, 1200)), QRect(0, 0, 1600, 1200), false, {},
     {Centred(QRect(0, 0, 1600, 1200)), QRect(596, 448, 1004, 733), 1, true}},
    {"a screen smaller than the chart: the figure drawn to fit, covering the least", kSearch, QRect(0, 0, 800, 600), true, {},
     {kSearch, QRect(0, 10, 800, 590), 0.796, true}},
};
// clang-format on

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The expected frames follow from the free space. Centred on 1600 x 1200, the search window ends
// at 1052 and leaves 548 px, too few for 1004; moved to the left edge it ends at 504, and 504 +
// 1004 = 1508 fits. A chart too low is raised until it ends at the bottom edge: 1200 - 733 = 467.
TEST_P(WindowPlacementTest, PlacesTheFrameBesideTheAnchorInsideTheScreen) {
  const PlacementCase& tested = GetParam();
  const Placement placed =
      PlaceBeside({tested.anchor, kFigure, kChrome, tested.available, tested.may_move_anchor, tested.open_frames});
  EXPECT_EQ(placed.anchor, tested.expected.anchor) << tested.behaviour << ": where the search window goes";
  EXPECT_EQ(placed.frame, tested.expected.frame) << tested.behaviour;
  // The cases state the density to three decimals, hence the tolerance. On 1366 x 768 the space
  // beside the moved window is 1366 - 504 = 862 px; less 4 px of frame that leaves 858 for a
  // figure of 1000, so 0.858.
  EXPECT_NEAR(placed.density, tested.expected.density, 0.001) << tested.behaviour << ": the figure's density";
  EXPECT_EQ(placed.covers_anchor, tested.expected.covers_anchor) << tested.behaviour << ": raised over the anchor";
  // Checked apart from the expected frame, so a case that itself states a frame outside the screen
  // fails too.
  EXPECT_TRUE(tested.available.contains(placed.frame)) << tested.behaviour << ": the frame leaves the usable area";
}

INSTANTIATE_TEST_SUITE_P(Placements, WindowPlacementTest, ::testing::ValuesIn(kPlacementCases),
                         testing::NamedByBehaviour());

// Twelve charts opened one after another from a centred search window, as a user browses a list.
TEST(WindowPlacement, OpenChartsNeverShareASpotNorHideBehindTheAnchor) {
  // All three screens are too narrow for a full-size chart beside a centred search window, so the
  // first placement has to move that window. On 1366 x 768 the figure must shrink as well.
  for (const QRect& available : {QRect(0, 0, 1600, 1200), QRect(0, 0, 1920, 1080), QRect(0, 0, 1366, 768)}) {
    PlacementScene scene{Centred(available), kFigure, kChrome, available, true, {}};
    for (int open = 0; open < 12; ++open) {
      const Placement placed = PlaceBeside(scene);
      const std::string where = std::to_string(open) + " charts open on a " + std::to_string(available.width()) +
                                " x " + std::to_string(available.height()) + " screen";
      EXPECT_TRUE(available.contains(placed.frame)) << where;
      EXPECT_GE(placed.density, kMinimumDensity) << where;
      // The chart must leave the search window uncovered while fewer than kCascadePlaces charts
      // are open. Beyond that covering is accepted, but the checks on screen, density and shared
      // spots still hold.
      if (open < kCascadePlaces) {
        EXPECT_FALSE(placed.covers_anchor) << where << ": the chart covers the search window";
      }
      for (const QPoint& corner : scene.open_frames) {
        EXPECT_NE(corner, placed.frame.topLeft()) << where << ": two charts share a spot";
      }
      // Carries the result into the next round, as the search window stays where the last
      // placement put it.
      scene.anchor = placed.anchor;
      // The permission is withdrawn once the anchor has left its centred place. The && keeps it
      // withdrawn for the rest of the run.
      scene.may_move_anchor = scene.may_move_anchor && placed.anchor == Centred(available);
      // Added after the comparison above; otherwise the new chart would be found to share a spot
      // with itself.
      scene.open_frames.push_back(placed.frame.topLeft());
    }
  }
}

}  // namespace
}  // namespace parvane
