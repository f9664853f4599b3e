// SPDX-License-Identifier: MIT
#include "report/legend_corner.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace parvane {
namespace {

// A panel of 900 x 250 px with a legend of 100 x 30 px, markers 4 px across.
const QRectF kPanel(50, 400, 900, 250);
const QSizeF kLegend(100, 30);
// The radius widens a point to what is drawn. A marker at x = 153 starts at 149, inside a top left
// box that ends at 50 + 100 = 150. One at x = 155 starts at 151 and is clear of it.
constexpr double kRadius = 4;

// Points are in pixels with y growing downwards, so 410 lies near the panel's top edge at 400 and
// 640 near its bottom edge at 650.
struct CornerCase {
  const char* behaviour;
  std::vector<QPointF> points;
  Qt::Alignment expected;
};

// clang-format off
const CornerCase kCornerCases[] = {
    {"no points: the top left", {}, Qt::AlignTop | Qt::AlignLeft},
    {"a salary rising from the bottom left: the top left is free", {{60, 640}, {500, 520}, {940, 410}},
     Qt::AlignTop | Qt::AlignLeft},
    {"a salary starting high: the top left is taken", {{60, 410}, {500, 520}, {940, 640}},
     Qt::AlignTop | Qt::AlignRight},
    {"high at both ends: a bottom corner", {{60, 410}, {500, 500}, {940, 410}}, Qt::AlignBottom | Qt::AlignLeft},
    {"a marker touching the box counts", {{153, 420}, {60, 640}, {940, 640}}, Qt::AlignTop | Qt::AlignRight},
    {"a marker just clear of the box does not", {{155, 420}, {60, 640}, {940, 640}}, Qt::AlignTop | Qt::AlignLeft},
    {"every corner taken: the one with fewest", {{60, 410}, {70, 420}, {940, 410}, {60, 640}, {930, 640}, {940, 630}},
     Qt::AlignTop | Qt::AlignRight},
};
// clang-format on

class LegendCornerTest : public ::testing::TestWithParam<CornerCase> {};

// Equal counts go to the earlier corner, with the top corners ahead of the bottom ones. In the
// last case the top right and the bottom left hold one point each, the other two corners hold two,
// and the top right is expected.
TEST_P(LegendCornerTest, PutsTheLegendWhereItCoversTheFewestPoints) {
  const CornerCase& tested = GetParam();
  EXPECT_EQ(LegendCorner(kPanel, kLegend, tested.points, kRadius), tested.expected) << tested.behaviour;
}

INSTANTIATE_TEST_SUITE_P(Corners, LegendCornerTest, ::testing::ValuesIn(kCornerCases), testing::NamedByBehaviour());

}  // namespace
}  // namespace parvane
