// SPDX-License-Identifier: MIT
#include "report/window_placement.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

// Checks where PlaceBeside puts a figure window next to the search window. A table gives frames
// worked out by hand for an anchor, a frame size, a usable area and a number of open windows; a
// second test sweeps that number on two screens. PrintTo stands in Qt's namespace because
// GoogleTest finds it by the namespace of its argument when it prints a failed rectangle.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.width() << "x" << rect.height() << " at (" << rect.left() << ", " << rect.top() << ")";
}
QT_END_NAMESPACE

namespace parvane {
namespace {

// A search window of 500 x 300 with a frame of 2 px, as a window manager draws it.
const QRect kSearch(0, 0, 504, 304);
// A figure window of 1000 x 729 with the same frame.
const QSize kChart(1004, 733);
const QRect kWide(0, 0, 1920, 1200);

// The anchor, frame and expected rectangle include the window frame. open_windows counts the
// figures already open, so 0 asks for the first place of the cascade.
struct PlacementCase {
  const char* behaviour;
  QRect anchor;
  QSize frame;
  QRect available;
  int open_windows;
  QRect expected;
};

// On the right the chart needs 504 + 1004 = 1508 px, which 1920 offers and 1280 does not, so it
// goes below. On 1280 x 1100 the left edge can reach 1280 - 1004 = 276 and the top 1100 - 733 =
// 367. Step 9 gives left 270 with the top held at 367; step 10 would need 300, so the cascade
// starts over at (0, 304). With a height of 1024 the top is held at 291, covering 13 px of the
// search window.
const PlacementCase kPlacementCases[] = {
    {"to the right with the tops level", kSearch, kChart, kWide, 0, QRect(504, 0, 1004, 733)},
    {"each open window moves the next 30 px down and right", kSearch, kChart, kWide, 2, QRect(564, 60, 1004, 733)},
    {"below with the left edges level where the right has no room", kSearch, kChart, QRect(0, 0, 1280, 1200), 0,
     QRect(0, 304, 1004, 733)},
    {"below, cascading too", kSearch, kChart, QRect(0, 0, 1280, 1200), 3, QRect(90, 394, 1004, 733)},
    {"the cascade starts over once neither way has room for another step", kSearch, kChart, QRect(0, 0, 1280, 1100), 10,
     QRect(0, 304, 1004, 733)},
    {"the cascade's last place still fits", kSearch, kChart, QRect(0, 0, 1280, 1100), 9, QRect(270, 367, 1004, 733)},
    {"the cascade goes on down where the right has no room", QRect(1400, 0, 504, 304), kChart, kWide, 2,
     QRect(916, 364, 1004, 733)},
    {"a search window low on the screen: the chart's top is raised to fit", QRect(100, 800, 504, 304), kChart, kWide, 0,
     QRect(604, 467, 1004, 733)},
    {"a search window near the right edge: the chart moves left to fit below", QRect(1400, 0, 504, 304), kChart, kWide,
     0, QRect(916, 304, 1004, 733)},
    {"the usable area leaves out a panel and starts on a second screen", QRect(1930, 40, 504, 304), kChart,
     QRect(1920, 32, 1920, 1168), 1, QRect(2464, 70, 1004, 733)},
    {"no room anywhere: inside the screen, covering the least of the search window", kSearch, kChart,
     QRect(0, 0, 1280, 1024), 0, QRect(0, 291, 1004, 733)},
    {"a screen smaller than the chart: the chart is made to fit", kSearch, kChart, QRect(0, 0, 800, 600), 4,
     QRect(0, 0, 800, 600)},
};

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementTest, PlacesTheFrameBesideTheAnchorInsideTheScreen) {
  const PlacementCase& tested = GetParam();
  const QRect placed = PlaceBeside(tested.anchor, tested.frame, tested.available, tested.open_windows);
  EXPECT_EQ(placed, tested.expected) << tested.behaviour;
  // Checked apart from the equality, so a wrong expected rectangle in the table is caught too. A
  // frame that fills the area exactly counts as contained.
  EXPECT_TRUE(tested.available.contains(placed)) << tested.behaviour << ": the frame leaves the usable area";
}

INSTANTIATE_TEST_SUITE_P(Placements, WindowPlacementTest, ::testing::ValuesIn(kPlacementCases),
                         testing::NamedByBehaviour());

TEST(WindowPlacement, CascadedWindowsNeverCoverTheAnchor) {
  for (const QRect& available : {kWide, QRect(0, 0, 1280, 1200)}) {
    // Forty counts run past the last step on both screens, so the places after the cascade starts
    // over are covered as well.
    for (int open = 0; open < 40; ++open) {
      const QRect placed = PlaceBeside(kSearch, kChart, available, open);
      EXPECT_FALSE(placed.intersects(kSearch)) << open << " windows open on a " << available.width() << " px screen";
      EXPECT_TRUE(available.contains(placed)) << open << " windows open on a " << available.width() << " px screen";
    }
  }
}

}  // namespace
}  // namespace parvane
