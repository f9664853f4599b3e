// SPDX-License-Identifier: MIT
// Date cells (t="d"), whose value is ISO 8601 text: read as the serial number of the day in the
// workbook's date system, as the same workbook saved as .xls holds it.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/date_system.h"
#include "workbook/xlsx/xlsx_reader.h"

namespace parvane {
namespace {

using Rows = std::vector<std::vector<CellValue>>;

// The divisor that turns a time of day into a fraction: 10:10:10 is 10 * 3600 + 10 * 60 + 10 =
// 36610 seconds, so 36610 / 86400 of a day.
constexpr double kSecondsPerDay = 86400;

// One ISO text with the serial expected in each date system. The two differ by 1462 from
// 1900-03-01 on (44197 against 42735 for 2021-01-01) but by 1461 before it, since day 60 exists in
// the 1900 system alone. A time with no date has the same fraction in both.
struct SerialCase {
  const char* what;
  const char* iso;
  // std::nullopt means that DateSerial must refuse the text in that system. The two systems are
  // set apart because 1900-02-29 is day 60 in one and no day in the other.
  std::optional<double> in_1900;
  std::optional<double> in_1904;
};

class IsoDateSerial : public ::testing::TestWithParam<SerialCase> {};

// The comparison is exact, with no tolerance: a serial has to be the very double that the day plus
// seconds / 86400 gives. An empty optional equals only another empty one, so a refusal cannot pass
// for day 0.
TEST_P(IsoDateSerial, CountsDaysInEitherSystemAndTheTimeAsTheFraction) {
  const SerialCase& c = GetParam();
  EXPECT_EQ(DateSerial(c.iso, DateSystem::From1900), c.in_1900) << c.what << ": in the 1900 system";
  EXPECT_EQ(DateSerial(c.iso, DateSystem::From1904), c.in_1904) << c.what << ": in the 1904 system";
}

// The serials as (days, seconds of the day) are exact sums; the reader adds the same fraction.
constexpr double At(double day, double seconds) { return day + seconds / kSecondsPerDay; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IsoDateSerial, ::testing::Values(
    SerialCase{"the first day of the 1900 system", "1900-01-01", 1, -1460},
    SerialCase{"the day before the leap day that never was", "1900-02-28", 59, -1402},
    SerialCase{"1900-02-29, day 60 of the 1900 system alone", "1900-02-29", 60, std::nullopt},
    SerialCase{"from 1900-03-01 one more than the days since 1899-12-31", "1900-03-01", 61, -1401},
    SerialCase{"day 0 of the 1904 system", "1904-01-01", 1462, 0},
    SerialCase{"a date and time as one writer saves it", "2021-01-01T10:10:10",
               At(44197, 36610), At(42735, 36610)},
    SerialCase{"a leap day with fractional seconds and a Z", "2024-02-29T23:59:59.5Z",
               At(45351, 86399.5), At(43889, 86399.5)},
    SerialCase{"hours and minutes only", "2024-01-31T06:30", At(45322, 23400), At(43860, 23400)},
    SerialCase{"a time alone is the fraction only", "12:00:00", 0.5, 0.5},
    SerialCase{"a day that does not exist", "2021-02-29", std::nullopt, std::nullopt},
    SerialCase{"month 13", "2021-13-01", std::nullopt, std::nullopt},
    SerialCase{"digits left out", "2021-1-1", std::nullopt, std::nullopt},
    SerialCase{"hour 24", "2021-01-01T24:00:00", std::nullopt, std::nullopt},
    SerialCase{"minute 60", "2021-01-01T10:60", std::nullopt, std::nullopt},
    SerialCase{"a space for the T", "2021-01-01 10:10:10", std::nullopt, std::nullopt},
    SerialCase{"an offset from UTC", "2021-01-01T10:10:10+02:00", std::nullopt, std::nullopt},
    SerialCase{"a T with no time", "2021-01-01T", std::nullopt, std::nullopt},
    SerialCase{"a decimal point with no digits", "10:10:10.", std::nullopt, std::nullopt},
    SerialCase{"a serial number", "44197", std::nullopt, std::nullopt},
    SerialCase{"a word", "tomorrow", std::nullopt, std::nullopt}), testing::NamedByWhat{});
// clang-format on

// The standard package with workbookPr as `workbook_pr` gives it (empty: none) and one row.
std::vector<std::uint8_t> DatedPackage(const std::string& workbook_pr, const std::string& row) {
  auto entries = testing::StandardPackage(testing::SheetXml(row));
  // The workbook part is written out in full so that workbook_pr can stand inside the root
  // element, ahead of the sheets. An empty string leaves the element out, which is the case that
  // must fall back to the 1900 system.
  testing::SetMember(entries, "xl/workbook.xml",
                     R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
                         workbook_pr + R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  return testing::BuildZip(entries);
}

// Five cells, each for a rule of its own: a date with a time, a date with spaces around it that
// must be ignored, a date in a styled cell, a date cell with no value that reads as empty text,
// and a plain number that stays 7 in either system.
const std::string kDatedRow =
    R"(<row r="1"><c r="A1" t="d"><v>2021-01-01T10:10:10</v></c><c r="B1" t="d"><v> 1904-01-01 </v></c>)"
    R"(<c r="C1" t="d" s="1"><v>2021-01-01</v></c><c r="D1" t="d"/><c r="E1"><v>7</v></c></row>)";

// The row of dates stays the same across these cases and only workbookPr changes, so a difference
// in the expected numbers comes from the date system alone: the spaced 1904-01-01 is 1462 in one
// and 0 in the other.
struct SystemCase {
  const char* what;
  std::string workbook_pr;
  Rows expected;
};

class XlsxDateCells : public ::testing::TestWithParam<SystemCase> {};

TEST_P(XlsxDateCells, ReadAsNumbersInTheWorkbooksDateSystem) {
  const SystemCase& c = GetParam();
  auto workbook = OpenXlsxWorkbook(DatedPackage(c.workbook_pr, kDatedRow), "dates.xlsx");
  EXPECT_EQ(testing::ReadRows(*workbook, 0, 7, 5), c.expected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxDateCells, ::testing::Values(
    SystemCase{"no workbookPr: the 1900 system", "", {{At(44197, 36610), 1462, 44197, "", 7}}},
    SystemCase{"date1904 false", R"(<workbookPr date1904="false"/>)", {{At(44197, 36610), 1462, 44197, "", 7}}},
    SystemCase{"date1904 1", R"(<workbookPr date1904="1" defaultThemeVersion="124226"/>)",
               {{At(42735, 36610), 0, 42735, "", 7}}},
    SystemCase{"date1904 true", R"(<workbookPr date1904="true"/>)", {{At(42735, 36610), 0, 42735, "", 7}}}),
    testing::NamedByWhat{});
// clang-format on

struct RefusedCase {
  const char* what;
  std::string workbook_pr;
  std::string row;
  // The part's path, followed by the cell when the fault lies in one. A bad date1904 belongs to no
  // cell, so its place is "xl/workbook.xml" alone.
  std::string place;
  // Quotes the offending text as the file has it, so it must change along with the value in the
  // row or in workbookPr.
  std::string problem;
};

class XlsxBadDates : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XlsxBadDates, AreRefusedNamingThePlace) {
  const RefusedCase& c = GetParam();
  try {
    // Opening stands inside the try along with the scan, so a case passes whichever of the two
    // throws, as long as the place and problem match.
    auto workbook = OpenXlsxWorkbook(DatedPackage(c.workbook_pr, c.row), "dates.xlsx");
    // The handler ignores its rows: the scan is run only to have the cells read, which is where a
    // bad date can come to light.
    workbook->scan_sheet(0, 7, [](const RowView&) {});
    // Reached only when neither call threw. Without it a bad value that was quietly accepted would
    // let the test pass with nothing checked.
    ADD_FAILURE() << c.what << ": read without an error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.place(), c.place) << c.what << ": the error names another place";
    EXPECT_EQ(error.problem(), c.problem) << c.what << ": the problem is worded wrongly";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxBadDates, ::testing::Values(
    RefusedCase{"a date cell that is not ISO 8601", "",
                R"(<row r="1"><c r="A1" t="d"><v>2021-01-01</v></c><c r="B1" t="d"><v>01/02/2021</v></c></row>)",
                "xl/worksheets/sheet1.xml, cell B1", "bad date '01/02/2021' (not ISO 8601)"},
    RefusedCase{"1900-02-29 in the 1904 system", R"(<workbookPr date1904="1"/>)",
                R"(<row r="3"><c r="C3" t="d"><v>1900-02-29</v></c></row>)",
                "xl/worksheets/sheet1.xml, cell C3", "bad date '1900-02-29' (not ISO 8601)"},
    RefusedCase{"a date1904 that is no XML boolean", R"(<workbookPr date1904="yes"/>)",
                R"(<row r="1"><c r="A1"><v>1</v></c></row>)", "xl/workbook.xml", "bad date1904 value 'yes'"}),
    testing::NamedByWhat{});
// clang-format on

}  // namespace
}  // namespace parvane
