// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "workbook/cell_name.h"
#include "workbook/xlsx/cell_reference.h"

namespace parvane {
namespace {

// One row of the table below, handed to the test body through GetParam. Statuses other than Ok
// carry 0 for both numbers as filler, which the test does not compare.
struct ReferenceCase {
  const char* text;
  ReferenceStatus status;
  // Row and column count from zero, while the text counts rows from one: "B7" is row 6, column 1,
  // and "AA10" is row 9, column 26, the first column past Z at 25.
  std::uint32_t row;
  std::uint32_t column;
};

class XlsxCellReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(XlsxCellReference, ReadsRowAndColumnOrNamesTheFault) {
  const ReferenceCase& c = GetParam();
  const ParsedReference parsed = ParseCellReference(c.text);
  // An assert rather than an expect, so that a wrong status ends the case before the place is
  // looked at.
  ASSERT_EQ(parsed.status, c.status) << "reference '" << c.text << "' read with the wrong status";
  if (c.status == ReferenceStatus::Ok) {
    EXPECT_TRUE(parsed.place.row == c.row && parsed.place.column == c.column)
        << "'" << c.text << "' read as row " << parsed.place.row << ", column " << parsed.place.column;
    // The way back must give the very text that was read, so an Ok row in the table has to be
    // spelt as CellName writes it: capital letters, no leading zeros.
    EXPECT_EQ(CellName(parsed.place.row, parsed.place.column), c.text)
        << "the cell name does not give the reference back";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxCellReference, ::testing::Values(
    ReferenceCase{"A1",          ReferenceStatus::Ok, 0, 0},
    ReferenceCase{"B7",          ReferenceStatus::Ok, 6, 1},
    ReferenceCase{"Z9",          ReferenceStatus::Ok, 8, 25},
    ReferenceCase{"AA10",        ReferenceStatus::Ok, 9, 26},
    ReferenceCase{"AZ3",         ReferenceStatus::Ok, 2, 51},
    ReferenceCase{"XFD1048576",  ReferenceStatus::Ok, 1048575, 16383},
    ReferenceCase{"XFE1",        ReferenceStatus::PastLastColumn, 0, 0},
    ReferenceCase{"AAAA1",       ReferenceStatus::PastLastColumn, 0, 0},
    ReferenceCase{"A1048577",    ReferenceStatus::PastLastRow, 0, 0},
    ReferenceCase{"A99999999999", ReferenceStatus::PastLastRow, 0, 0},
    ReferenceCase{"A0",          ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"a1",          ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"1A",          ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"A",           ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"$A$1",        ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"A1 ",         ReferenceStatus::Malformed, 0, 0},
    ReferenceCase{"",            ReferenceStatus::Malformed, 0, 0}), testing::NamedByText{});
// clang-format on

}  // namespace
}  // namespace parvane
