// SPDX-License-Identifier: MIT
#include "report/fill_regions.h"

#include <cmath>
#include <limits>
#include <sstream>

#include <QTest>

using parvane::FillPoint;
using parvane::FillPolygon;
using parvane::FillRegions;
using parvane::FillWhere;
using Regions = std::vector<FillPolygon>;
using Series = std::vector<double>;

// Checks FillRegions against polygons worked out by hand, from a table of named rows. The _data
// slot supplies three series and the polygons expected for each fill direction. The slot of the
// same name without that suffix runs once per row, computes both directions from the same series
// and compares them through Same, with Describe building the text shown on a mismatch. The two
// macros register the vector types with Qt's meta-type system, which Qt Test needs to carry them
// as table columns.
Q_DECLARE_METATYPE(Series)
Q_DECLARE_METATYPE(Regions)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Crossings are computed, so they may differ from the hand-worked values in the last bits.
constexpr double kTolerance = 1e-9;

std::string Describe(const Regions& regions) {
  std::ostringstream text;
  text << "{";
  for (const FillPolygon& polygon : regions) {
    text << " [";
    for (const FillPoint& p : polygon) text << " (" << p.x << ", " << p.y << ")";
    text << " ]";
  }
  text << " }";
  return text.str();
}

// Sizes are compared first at both levels, so the indices into expected stay in range. The order
// of regions and of points within a region counts too.
bool Same(const Regions& found, const Regions& expected) {
  if (found.size() != expected.size()) return false;
  for (std::size_t r = 0; r < found.size(); ++r) {
    if (found[r].size() != expected[r].size()) return false;
    for (std::size_t i = 0; i < found[r].size(); ++i)
      if (std::abs(found[r][i].x - expected[r][i].x) > kTolerance ||
          std::abs(found[r][i].y - expected[r][i].y) > kTolerance)
        return false;
  }
  return true;
}

}  // namespace

class FillRegionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds this slot by its _data suffix. Column names and types must match the QFETCH
  // lines of the test, which look them up by name at run time.
  void RegionsRunExactlyToTheCrossings_data() {
    QTest::addColumn<Series>("x");
    QTest::addColumn<Series>("cpi");
    QTest::addColumn<Series>("salary_change");
    QTest::addColumn<Regions>("green");
    QTest::addColumn<Regions>("red");

    // Green goes forward along CPI and back along the salary change; so does red.
    // clang-format off
    QTest::newRow("salary above CPI after the shared first point")
        << Series{2015, 2016, 2017} << Series{2, 2, 2} << Series{2, 3, 4}
        << Regions{{{2015, 2}, {2016, 2}, {2017, 2}, {2017, 4}, {2016, 3}, {2015, 2}}} << Regions{};
    QTest::newRow("salary below CPI throughout")
        << Series{2015, 2016, 2017} << Series{2, 2, 2} << Series{1, 0, -1} << Regions{}
        << Regions{{{2015, 2}, {2016, 2}, {2017, 2}, {2017, -1}, {2016, 0}, {2015, 1}}};
    // Salary minus CPI goes from -1 to 1, so it is zero halfway, at 2015.5. Both regions reach
    // that point on both of their edges, which is why it appears twice in each.
    QTest::newRow("crossing midway between two years")
        << Series{2015, 2016} << Series{2, 2} << Series{1, 3}
        << Regions{{{2015.5, 2}, {2016, 2}, {2016, 3}, {2015.5, 2}}}
        << Regions{{{2015, 2}, {2015.5, 2}, {2015.5, 2}, {2015, 1}}};
    // In 2016 the difference is 0 and both conditions hold, so green ends and red begins on that
    // year itself.
    QTest::newRow("a year of equality belongs to both")
        << Series{2015, 2016, 2017} << Series{2, 2, 2} << Series{3, 2, 1}
        << Regions{{{2015, 2}, {2016, 2}, {2016, 2}, {2015, 3}}}
        << Regions{{{2016, 2}, {2017, 2}, {2017, 1}, {2016, 2}}};
    // Red's condition holds in 2016 alone, and a single point encloses no area. Green holds in all
    // three years and stays one region.
    QTest::newRow("touching at one year only gives no region")
        << Series{2015, 2016, 2017} << Series{2, 2, 2} << Series{3, 2, 3}
        << Regions{{{2015, 2}, {2016, 2}, {2017, 2}, {2017, 3}, {2016, 2}, {2015, 3}}} << Regions{};
    QTest::newRow("one year") << Series{2015} << Series{2} << Series{3} << Regions{} << Regions{};
    // The difference falls from 1 in 2016 to -3 in 2020, so it is zero after a quarter of those
    // four years: 2016 + 4 / 4 = 2017.
    QTest::newRow("gap in the years interpolates on the real x")
        << Series{2015, 2016, 2020} << Series{2, 2, 2} << Series{3, 3, -1}
        << Regions{{{2015, 2}, {2016, 2}, {2017, 2}, {2017, 2}, {2016, 3}, {2015, 3}}}
        << Regions{{{2017, 2}, {2020, 2}, {2020, -1}, {2017, 2}}};
    // A NaN satisfies neither comparison, so 2017 belongs to no run and no crossing is worked out
    // towards it.
    QTest::newRow("missing CPI in the middle splits the run")
        << Series{2015, 2016, 2017, 2018, 2019} << Series{2, 2, kNaN, 2, 2} << Series{3, 3, 3, 3, 3}
        << Regions{{{2015, 2}, {2016, 2}, {2016, 3}, {2015, 3}}, {{2018, 2}, {2019, 2}, {2019, 3}, {2018, 3}}}
        << Regions{};
    // 2015 would be red and 2017 green, but each run is one year long.
    QTest::newRow("missing salary change leaves a lone year without region")
        << Series{2015, 2016, 2017} << Series{2, 2, 2} << Series{1, kNaN, 3} << Regions{} << Regions{};
    // clang-format on
  }

  void RegionsRunExactlyToTheCrossings() {
    QFETCH(Series, x);
    QFETCH(Series, cpi);
    QFETCH(Series, salary_change);
    QFETCH(Regions, green);
    QFETCH(Regions, red);
    // CPI is the first series in both calls; only the enumerator turns the comparison round.
    const Regions found_green = FillRegions(x, cpi, salary_change, FillWhere::AAtMostB);
    const Regions found_red = FillRegions(x, cpi, salary_change, FillWhere::AAtLeastB);
    QVERIFY2(Same(found_green, green),
             ("green regions " + Describe(found_green) + ", expected " + Describe(green)).c_str());
    QVERIFY2(Same(found_red, red), ("red regions " + Describe(found_red) + ", expected " + Describe(red)).c_str());
  }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below it;
// without that the link fails.
QTEST_APPLESS_MAIN(FillRegionsTest)
#include "fill_regions_test.moc"
