// SPDX-License-Identifier: MIT
#include "report/year_readout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace parvane {
namespace {

// Stands for a blank cell in the series, and in one case for a position that is not a number. NaN
// compares unequal even to itself, so a blank can't be found with ==.
constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

// Years 2015, 2016 and, after a gap, 2019; 2016 has a blank CPI and so a blank change.
ChartSeries Series() {
  // The vectors run in parallel: the same index in the ticks, salaries, changes and CPIs belongs
  // to one year.
  ChartSeries series;
  series.year_column = "year";
  series.salary_column = "salary_paid";
  series.salary_change_column = "salary_change";
  series.cpi_column = "CPI";
  series.year_ticks = {2015, 2016, 2019};
  series.salaries = {66000, 59400.5, 1061000};
  series.salary_changes = {1.4, kBlank, -10};
  series.CPIs = {1.4, kBlank, 0.125};
  return series;
}

// `x` is a position on the year axis and may fall between years. An empty `readout` means that
// nothing is shown there.
struct ReadoutCase {
  const char* behaviour;
  double x;
  std::optional<std::string> readout;
};

// clang-format off
const ReadoutCase kReadoutCases[] = {
    {"on a year", 2015, "2015 · salary 66,000 · salary change +1.4 % · CPI +1.4 %"},
    {"a blank cell reads blank", 2016.2, "2016 · salary 59,400.5 · salary change blank · CPI blank"},
    {"half a year after a year", 2019.5, "2019 · salary 1,061,000 · salary change -10.0 % · CPI +0.1 %"},
    {"half a year before a year", 2018.5, "2019 · salary 1,061,000 · salary change -10.0 % · CPI +0.1 %"},
    {"half way between two years: the earlier", 2015.5, "2015 · salary 66,000 · salary change +1.4 % · CPI +1.4 %"},
    {"just past half way: the later", 2015.51, "2016 · salary 59,400.5 · salary change blank · CPI blank"},
    {"inside a gap of years", 2017.5, std::nullopt},
    {"beyond the first year", 2014.49, std::nullopt},
    {"beyond the last year", 2019.51, std::nullopt},
    {"not a number", kBlank, std::nullopt},
};
// clang-format on

TEST(YearReadout, ReadsSmallAndNegativeValuesInWords) {
  ChartSeries series = Series();
  // All four vectors are replaced together, so that they keep the same length.
  series.year_ticks = {2020};
  series.salaries = {950};
  series.salary_changes = {-0.04};
  series.CPIs = {4.000150017855378};
  EXPECT_EQ(YearReadout(series, 2020), "2020 · salary 950 · salary change +0.0 % · CPI +4.0 %")
      << "a change rounding to zero carries no minus, and a long fraction is cut to one decimal";
}

class YearReadoutTest : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(YearReadoutTest, ShowsTheValuesOfTheYearWithinHalfAYear) {
  const ReadoutCase& tested = GetParam();
  EXPECT_EQ(YearReadout(Series(), tested.x), tested.readout) << tested.behaviour;
}

INSTANTIATE_TEST_SUITE_P(Readouts, YearReadoutTest, ::testing::ValuesIn(kReadoutCases), testing::NamedByBehaviour());

TEST(YearReadout, AnEmptySeriesHasNoYearToShow) {
  ChartSeries series = Series();
  // The salaries, changes and CPIs keep their three values, so the readout has to go by the years
  // and not by the length of another vector.
  series.year_ticks.clear();
  EXPECT_EQ(YearReadout(series, 2015), std::nullopt) << "a year was shown without any year in the series";
}

}  // namespace
}  // namespace parvane
