// SPDX-License-Identifier: MIT
#include "data/cpi_workbook.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// Writes a CPI sheet with years repeated, missing and out of order, reads it back for four years,
// and checks the warnings and the table.
TEST(CpiWorkbook, WarnsOfRepeatedYearsAsTheyComeThenOfMissingYearsAscending) {
  testing::TempDir folder;
  testing::WriteXls(folder / "Inflation_CPI.xls",
                    testing::CpiRows({{2021, 4.7}, {2019, 1.8}, {2019, 1.9}, {2021, 4.8}, {2021, 4.9}, {2015, 0.1}}));
  // 2015 is in the sheet but not asked for: it enters the table without a warning.
  const std::vector<long> years = {2016, 2019, 2020, 2021};
  const CpiReading reading =
      ReadCpiWorkbook(*OpenWorkbook(folder / "Inflation_CPI.xls"), folder / "Inflation_CPI.xls", years);
  using Kind = CpiWarning::Kind;
  // 2019 repeats before 2021 does, so it comes first; 2021 stands three times but is warned of
  // once.
  const std::vector<CpiWarning> expected = {
      {Kind::DuplicateYear, 2019}, {Kind::DuplicateYear, 2021}, {Kind::MissingYear, 2016}, {Kind::MissingYear, 2020}};
  EXPECT_TRUE(reading.warnings == expected) << "the warnings differ in kind, year or order";
  EXPECT_EQ(reading.table, (CpiTable{{2015, 0.1}, {2019, 1.9}, {2021, 4.9}})) << "the last row of a year must count";
}

}  // namespace
}  // namespace parvane
