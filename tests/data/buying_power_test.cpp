// SPDX-License-Identifier: MIT
#include "data/buying_power.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace parvane {
namespace {

// Fractions compared to a millionth of a percent: the cases are worked out by hand to that.
constexpr double kTolerance = 1e-8;

struct Year {
  long year;
  // A cell rather than a plain number, so that a case can hold a text such as "lots", which must
  // give no verdict.
  CellValue salary;
};

SalaryHistory History(const std::vector<Year>& years) {
  SalaryHistory history;
  for (const Year& y : years) {
    // A year given twice would keep only its last record. The cells follow the order of the
    // salaries sheet's columns, so the year is both the key and the last cell, there as a double.
    history[y.year] =
        YearRecord{{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", y.salary, 0, static_cast<double>(y.year)},
                   0,
                   std::nullopt,
                   std::nullopt};
  }
  return history;
}

// Percent, each figure being the change from the year before: 2015's 0.1 takes prices from 2014 to
// 2015, a growth of 0.001. That is why the first year compared needs no figure of its own.
const CpiTable kCpi = {{2015, 0.1}, {2016, 10.0}, {2017, 5.0}, {2018, 2.0}, {2019, -1.0}, {2020, 20.0}};

struct VerdictCase {
  const char* behaviour;
  std::vector<Year> years;
  CpiTable cpi;
  // When this is false the fields below are not looked at, so such cases leave them at their
  // defaults.
  bool verdict;
  long first_year = 0;
  long last_year = 0;
  std::optional<double> salary_growth = {};
  std::optional<double> price_growth = {};
  // The earliest year after the first one, up to and including the last, that the table lacks.
  // With salaries in 2015, 2016 and 2019 and CPI up to 2016 it is 2017, a year without a salary.
  // Where it is set, the price growth and the buying power growth are both expected to be empty.
  std::optional<long> year_without_cpi = {};
  // This is (1 + salary growth) / (1 + price growth) - 1, not the difference of the two: 20% more
  // pay against 10% higher prices gives 1.2 / 1.1 - 1, about 0.091 and not 0.1.
  std::optional<double> buying_power_growth = {};
};

// clang-format off
const VerdictCase kVerdictCases[] = {
    {"ahead: pay rose more than prices", {{2015, 100}, {2016, 120}}, kCpi, true, 2015, 2016, 0.2, 0.1, {}, 1.2 / 1.1 - 1},
    {"behind: pay rose less than prices", {{2015, 100}, {2016, 105}, {2017, 107}}, kCpi, true, 2015, 2017, 0.07,
     1.1 * 1.05 - 1, {}, 1.07 / (1.1 * 1.05) - 1},
    {"equal: pay rose exactly with prices", {{2016, 100}, {2017, 105}}, kCpi, true, 2016, 2017, 0.05, 0.05, {}, 0.0},
    {"a gap compounds the skipped years from the table", {{2015, 100}, {2018, 120}}, kCpi, true, 2015, 2018, 0.2,
     1.1 * 1.05 * 1.02 - 1, {}, 1.2 / (1.1 * 1.05 * 1.02) - 1},
    {"a skipped year without CPI makes prices unknown", {{2015, 100}, {2018, 120}},
     {{2015, 0.1}, {2016, 10.0}, {2018, 2.0}}, true, 2015, 2018, 0.2, {}, 2017, {}},
    {"the earliest year lacking CPI is named", {{2015, 100}, {2016, 110}, {2019, 120}}, {{2015, 0.1}, {2016, 10.0}},
     true, 2015, 2019, 0.2, {}, 2017, {}},
    {"the last year lacking CPI makes prices unknown", {{2015, 100}, {2016, 110}}, {{2015, 0.1}}, true, 2015, 2016, 0.1,
     {}, 2016, {}},
    {"the first year needs no CPI", {{2014, 100}, {2015, 100}}, kCpi, true, 2014, 2015, 0.0, 0.001, {}, 1 / 1.001 - 1},
    {"years before the first salary above 0 are left out", {{2014, 0}, {2015, 0}, {2016, 100}, {2017, 105}}, kCpi, true,
     2016, 2017, 0.05, 0.05, {}, 0.0},
    {"a negative CPI lowers prices", {{2018, 100}, {2019, 100}}, kCpi, true, 2018, 2019, 0.0, -0.01, {}, 1 / 0.99 - 1},
    {"a last salary of 0 loses all buying power", {{2015, 100}, {2016, 0}}, kCpi, true, 2015, 2016, -1.0, 0.1, {}, -1.0},
    {"a salary of 0 between counts for nothing", {{2015, 100}, {2016, 0}, {2017, 110}}, kCpi, true, 2015, 2017, 0.1,
     1.1 * 1.05 - 1, {}, 1.1 / (1.1 * 1.05) - 1},
    {"a single year has nothing to compare", {{2015, 100}}, kCpi, true, 2015, 2015},
    {"a single year above 0 after years at 0 has nothing to compare", {{2014, 0}, {2015, 100}}, {}, true, 2015, 2015},
    {"no salary above 0 gives no verdict", {{2015, 0}, {2016, 0}}, kCpi, false},
    {"an empty history gives no verdict", {}, kCpi, false},
    {"a salary that is not a number gives no verdict", {{2015, 100}, {2016, "lots"}}, kCpi, false},
};
// clang-format on

class BuyingPowerTest : public ::testing::TestWithParam<VerdictCase> {};

void ExpectNear(const std::optional<double>& found, const std::optional<double>& expected, const char* what) {
  // Presence is compared before either value is read. A failed ASSERT leaves only this helper, so
  // the caller still goes on to check the other growths.
  ASSERT_EQ(found.has_value(), expected.has_value()) << what << (expected ? " should be known" : " should be unknown");
  if (expected) {
    EXPECT_NEAR(*found, *expected, kTolerance) << what;
  }
}

TEST_P(BuyingPowerTest, ComparesTheLastSalaryWithTheFirstAndThePricesBetween) {
  const VerdictCase& tested = GetParam();
  SCOPED_TRACE(tested.behaviour);
  const std::optional<BuyingPower> power = BuyingPowerOver(History(tested.years), tested.cpi);
  ASSERT_EQ(power.has_value(), tested.verdict) << (tested.verdict ? "no verdict" : "a verdict where none is due");
  // Past the ASSERT, an empty `power` means that none was expected, and the checks below must not
  // dereference it.
  if (!power) return;
  EXPECT_EQ(power->first_year, tested.first_year);
  EXPECT_EQ(power->last_year, tested.last_year);
  ExpectNear(power->salary_growth, tested.salary_growth, "the salary growth");
  ExpectNear(power->price_growth, tested.price_growth, "the price growth");
  EXPECT_EQ(power->year_without_cpi, tested.year_without_cpi);
  ExpectNear(power->buying_power_growth, tested.buying_power_growth, "the buying power growth");
}

INSTANTIATE_TEST_SUITE_P(Verdicts, BuyingPowerTest, ::testing::ValuesIn(kVerdictCases), testing::NamedByBehaviour());

}  // namespace
}  // namespace parvane
