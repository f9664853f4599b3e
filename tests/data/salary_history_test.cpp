// SPDX-License-Identifier: MIT
#include "data/salary_history.h"

#include <cmath>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

using testing::CpiRows;
using testing::SheetRows;

// Writes small salary and CPI workbooks to a temporary folder, reads them back through ReadData
// and checks the history, CPI table, warnings, trace text and errors that come out. The case
// tables keep inputs beside expected results and the parameterised tests run through them, so a
// new situation usually needs a table entry and no new code. Percentage changes are checked after
// ComputeSalaryChanges has run on the result ReadData returned; tests of the reading alone leave
// that second step out.
const char* const kPerson = "CORDELIA ABERNATHY";

// The surname is fixed, so the given name decides whether a row belongs to kPerson. Salary and
// year are CellValues rather than numbers so that a case can also pass text, such as "2019" or
// "lots".
std::vector<CellValue> Row(CellValue salary, CellValue year, const char* given = "CORDELIA") {
  // The order is the sheet's column order: salary is the fifth cell and year the seventh. ReadData
  // finds cells by position, so a swap here would break nearly every case.
  return {"MINISTRY", "ABERNATHY", given, "Analyst", salary, 0, year};
}

// Has one row for each year from 2015 to 2021, which covers the salary years of the cases that use
// it, so they expect no CPI warnings. It must stay above the case tables: they copy it while the
// file's globals are initialised, which happens in order of definition.
const SheetRows kCpi =
    CpiRows({{2015, 0.1}, {2016, 1.3}, {2017, 2.1}, {2018, 2.4}, {2019, 1.8}, {2020, 1.2}, {2021, 4.7}});

// An empty optional stands for a blank cell, which is different from a value of 0.
struct Expected {
  long year;
  double salary;
  std::optional<double> cpi;
  // The earliest year takes its own CPI here, and so does a year that follows a salary of 0, where
  // a percentage cannot be formed. Otherwise it is the percentage against the previous year
  // present: 110 to 120 gives 10 / 110 * 100 = 100 / 11, about 9.09.
  std::optional<double> salary_change;
};

// The three warning lists default to empty, so a case without warnings can stop after its years.
// They are positional: a case with duplicates must spell out the empty lists before them.
struct HistoryCase {
  const char* behaviour;
  SheetRows salaries;
  SheetRows cpi;
  // Must be listed in ascending order, because the test walks it in step with the history.
  std::vector<Expected> years;
  // Years with a salary but no usable CPI row. A CPI row whose year cell is the text "2019" does
  // not count as a row for 2019.
  std::vector<long> missing_cpi_years = {};
  // A year is named once however many CPI rows it has: 1.0, 2.0 and 3.0 for 2019 give the CPI 3.0
  // and a single entry here.
  std::vector<long> duplicate_cpi_years = {};
  // Also named once per year: salaries of 100, 200 and 210 for 2016 leave 210 in the history and
  // one entry for 2016.
  std::vector<long> years_with_several_rows = {};
};

// clang-format off
const HistoryCase kHistoryCases[] = {
    {"rows in any order give ascending years",
     {Row(120, 2021), Row(100, 2019), Row(110, 2020)},
     kCpi,
     {{2019, 100, 1.8, 1.8}, {2020, 110, 1.2, 10}, {2021, 120, 4.7, 100.0 / 11}}},
    {"the later of two rows for one year wins",
     {Row(100, 2019), Row(200, 2019)},
     kCpi,
     {{2019, 200, 1.8, 1.8}},
     {},
     {},
     {2019}},
    {"several years of two people of one name are named once each, ascending",
     {Row(300, 2017), Row(100, 2016), Row(110, 2017), Row(120, 2018), Row(200, 2016), Row(210, 2016)},
     kCpi,
     {{2016, 210, 1.3, 1.3}, {2017, 110, 2.1, -100.0 * 100 / 210}, {2018, 120, 2.4, 100.0 / 11}},
     {},
     {},
     {2016, 2017}},
    {"a tenth more and a tenth less",
     {Row(100000, 2019), Row(110000, 2020), Row(99000, 2021)},
     kCpi,
     {{2019, 100000, 1.8, 1.8}, {2020, 110000, 1.2, 10}, {2021, 99000, 4.7, -10}}},
    {"a year after a salary of 0 takes its CPI",
     {Row(0, 2019), Row(50000, 2020), Row(55000, 2021)},
     kCpi,
     {{2019, 0, 1.8, 1.8}, {2020, 50000, 1.2, 1.2}, {2021, 55000, 4.7, 10}}},
    {"after a gap the change is against the last year present",
     {Row(100, 2015), Row(120, 2018)},
     kCpi,
     {{2015, 100, 0.1, 0.1}, {2018, 120, 2.4, 20}}},
    {"other people's rows and other CPI years are ignored",
     {Row(100, 2019), Row(999, 2019, "CORDELIAX"), {"X", "ABERNATHY", "CORDELIA ", "Y", 5, 0, 2020}},
     kCpi,
     {{2019, 100, 1.8, 1.8}}},
    {"a year stored as digits text", {Row(100, "2019"), Row(110, "2020")}, kCpi, {{2019, 100, 1.8, 1.8}, {2020, 110, 1.2, 10}}},
    {"a number year is truncated toward zero", {Row(100, 2019.7)}, kCpi, {{2019, 100, 1.8, 1.8}}},
    {"a CPI stored as text holding a decimal number",
     {Row(100, 2019)},
     CpiRows({{2019, " 1.8"}}),
     {{2019, 100, 1.8, 1.8}}},
    {"a CPI year cell holding text never matches",
     {Row(100, 2019)},
     {{"year", "CPI"}, {"2019", 1.8}},
     {{2019, 100, std::nullopt, std::nullopt}},
     {2019}},
    {"a year without CPI is blank; the next change is still computed",
     {Row(100, 2019), Row(110, 2020), Row(121, 2021)},
     CpiRows({{2019, 1.8}, {2021, 4.7}}),
     {{2019, 100, 1.8, 1.8}, {2020, 110, std::nullopt, 10}, {2021, 121, 4.7, 10}},
     {2020}},
    {"a missing CPI in the earliest year leaves its change blank",
     {Row(100, 2019), Row(110, 2020)},
     CpiRows({{2020, 1.2}}),
     {{2019, 100, std::nullopt, std::nullopt}, {2020, 110, 1.2, 10}},
     {2019}},
    {"several CPI rows for one year: the last is used",
     {Row(100, 2019)},
     CpiRows({{2019, 1.0}, {2019, 2.0}, {2019, 3.0}}),
     {{2019, 100, 3.0, 3.0}},
     {},
     {2019}},
    {"columns past the seventh are left out",
     {{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 100, 0, 2019, "extra", 42}},
     kCpi,
     {{2019, 100, 1.8, 1.8}}},
    {"no matching row gives an empty history", {Row(100, 2019, "SOMEONE")}, kCpi, {}},
};
// clang-format on

class SalaryHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

// Runs both steps on one case, then compares the years one by one and the three warning lists as
// wholes.
TEST_P(SalaryHistoryTest, BuildsTheYearsWithCpiAndSalaryChange) {
  const HistoryCase& tested = GetParam();
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx", tested.salaries);
  testing::WriteXls(folder / "Inflation_CPI.xls", tested.cpi);
  std::ostringstream trace;
  HistoryResult result = ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace);
  ComputeSalaryChanges(result);

  // A fatal check, since the loop below advances an iterator once per expected year and would run
  // past the end of a shorter history.
  ASSERT_EQ(result.history.size(), tested.years.size()) << tested.behaviour;
  auto record = result.history.begin();
  for (const Expected& expected : tested.years) {
    SCOPED_TRACE(std::string(tested.behaviour) + ", year " + std::to_string(expected.year));
    EXPECT_EQ(record->first, expected.year);
    EXPECT_EQ(record->second.row[kSalaryPaid], CellValue(expected.salary));
    // Compared exactly, as a CPI is read and not calculated. The salary change below comes from a
    // division and so gets the few units of rounding that EXPECT_DOUBLE_EQ allows.
    EXPECT_EQ(record->second.cpi, expected.cpi);
    // Fatal as well: past this line either both optionals hold a value or neither does, so the
    // dereference below is valid.
    ASSERT_EQ(record->second.salary_change.has_value(), expected.salary_change.has_value());
    if (expected.salary_change) {
      EXPECT_DOUBLE_EQ(*record->second.salary_change, *expected.salary_change);
    }
    ++record;
  }
  // Warnings arrive in one list of mixed kinds. Splitting them keeps their order, so the
  // comparisons below also check the order in which years are reported.
  std::vector<long> missing, duplicate;
  for (const CpiWarning& warning : result.warnings) {
    (warning.kind == CpiWarning::Kind::MissingYear ? missing : duplicate).push_back(warning.year);
  }
  EXPECT_EQ(missing, tested.missing_cpi_years) << tested.behaviour << ": years reported without CPI";
  EXPECT_EQ(duplicate, tested.duplicate_cpi_years) << tested.behaviour << ": years reported with several CPI rows";
  EXPECT_EQ(result.years_with_several_rows, tested.years_with_several_rows)
      << tested.behaviour << ": years reported with several salary rows";
}

INSTANTIATE_TEST_SUITE_P(Histories, SalaryHistoryTest, ::testing::ValuesIn(kHistoryCases), testing::NamedByBehaviour());

// The table is the whole expected content, so a year that should have been dropped fails the case
// just as a missing one does.
struct CpiTableCase {
  const char* behaviour;
  SheetRows cpi;
  CpiTable table;
};

// clang-format off
const CpiTableCase kCpiTableCases[] = {
    {"every year is kept, also those the person lacks",
     CpiRows({{2018, 2.4}, {2019, 1.8}, {2020, 1.2}, {2021, 4.7}, {2022, 8.0}}),
     {{2018, 2.4}, {2019, 1.8}, {2020, 1.2}, {2021, 4.7}, {2022, 8.0}}},
    {"the last of several rows for a year counts", CpiRows({{2020, 9.0}, {2019, 1.8}, {2020, 1.2}, {2021, 4.7}}),
     {{2019, 1.8}, {2020, 1.2}, {2021, 4.7}}},
    {"a year the person lacks whose CPI is no number is left out",
     CpiRows({{2019, 1.8}, {2020, 1.2}, {2020, "n/a"}, {2021, " +4.7"}}), {{2019, 1.8}, {2021, 4.7}}},
    {"year cells of text or fractions are no years", {{"year", "CPI"}, {2019, 1.8}, {"2020", 1.2}, {2020.5, 3.0}, {2021, 4.7}},
     {{2019, 1.8}, {2021, 4.7}}},
    {"a first row that reads like a year row is the header all the same", {{2018, 9.9}, {2019, 1.8}, {2021, 4.7}},
     {{2019, 1.8}, {2021, 4.7}}},
};
// clang-format on

class CpiTableTest : public ::testing::TestWithParam<CpiTableCase> {};

// The salaries are fixed at 2019 and 2021, which makes 2020 a year the person lacks. Repeated or
// unreadable CPI rows for 2020 may therefore change the table but must not raise a warning or an
// error. An unreadable last row also removes the earlier value: 1.2 followed by "n/a" leaves no
// entry for 2020.
TEST_P(CpiTableTest, KeepsEveryYearsCpiWithoutChangingTheWarnings) {
  const CpiTableCase& tested = GetParam();
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx", {Row(100, 2019), Row(120, 2021)});
  testing::WriteXls(folder / "Inflation_CPI.xls", tested.cpi);
  std::ostringstream trace;
  const HistoryResult result = ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace);
  EXPECT_EQ(result.cpi_table, tested.table) << tested.behaviour;
  EXPECT_TRUE(result.warnings.empty()) << tested.behaviour << ": years the person lacks raised a warning";
}

INSTANTIATE_TEST_SUITE_P(CpiTables, CpiTableTest, ::testing::ValuesIn(kCpiTableCases), testing::NamedByBehaviour());

// Builds the record directly, without workbooks. The 3 after the seven cells must not show up
// among the values.
TEST(SalaryHistory, ReportValuesAreTheSevenCellsThenCpiAndChange) {
  YearRecord record{{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 100, 5, "2019"}, 3, 1.8, std::nullopt};
  const std::array<CellValue, 9> expected = {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 100, 5, "2019", 1.8, ""};
  EXPECT_EQ(record.values(), expected) << "the year must stay text and a missing change must be blank";
}

// A trace stream that keeps what each flush hands on, and holds back whatever was written since
// the last flush, however long: a line written without a flush never shows up on its own.
class FlushedLines : public std::streambuf {
 public:
  // One entry for each flush that had text waiting, so the entries show where the flushes fell and
  // not just what was written.
  std::vector<std::string> flushes;
  const std::string& unflushed() const { return pending_; }

 protected:
  // No put area is ever set, so single characters arrive here one at a time. The return value must
  // differ from eof, or the stream would take the write as failed.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  // Takes whole strings at once and reports the full count, since a smaller one would set the
  // stream's error state.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  // Reached through std::flush and std::endl. The exchange empties the pending text as it is
  // stored, and a flush with nothing pending adds no entry, so flushing twice does no harm to the
  // comparison.
  int sync() override {
    if (!pending_.empty()) flushes.push_back(std::exchange(pending_, {}));
    return 0;
  }

 private:
  std::string pending_;
};

// Rows are traced in sheet order, 2020 before 2019, while the closing list of years is ascending.
// The row for OTHER leaves no line. A year stored as text keeps its quotes in the row but is a
// plain number in the list, and an apostrophe inside a cell is escaped.
TEST(SalaryHistory, TracesEveryMatchedRowThenTheYearsALineAFlush) {
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx",
                     {Row(85000.5, 2020),
                      Row(1, 2019, "OTHER"),
                      {"O'NEIL & CO", "ABERNATHY", "CORDELIA", "Analyst", 85000, 1200.25, "2019"}});
  testing::WriteXls(folder / "Inflation_CPI.xls", kCpi);
  FlushedLines lines;
  std::ostream trace(&lines);
  ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace);
  // The program's trace goes to a pipe, where a line nobody flushes waits for the buffer to fill.
  const std::vector<std::string> expected = {
      "['MINISTRY', 'ABERNATHY', 'CORDELIA', 'Analyst', 85000.5, 0, 2020]\n",
      "['O\\'NEIL & CO', 'ABERNATHY', 'CORDELIA', 'Analyst', 85000, 1200.25, '2019']\n",
      "[2019, 2020]\n",
  };
  EXPECT_EQ(lines.flushes, expected) << "each trace line must be flushed as it is written";
  EXPECT_EQ(lines.unflushed(), "") << "trace text was left unflushed";
}

// File and place must match exactly, while the problem need only occur within the message. That
// lets the 1e308 case leave out how the number is printed.
struct FailureCase {
  const char* behaviour;
  SheetRows salaries;
  SheetRows cpi;
  const char* file;
  // Rows are counted from 1 on the sheet itself. The CPI sheet's header is row 1, so its first
  // year is row 2; the salary rows here start at row 1.
  const char* place;
  const char* problem;
};

// clang-format off
const FailureCase kFailureCases[] = {
    {"a year that is neither a number nor digits", {Row(1, 2019), Row(1, "abc")}, kCpi, "Salaries.xlsx", "row 2",
     "year 'abc' is not a whole number"},
    {"a year with a sign", {Row(1, "-2019")}, kCpi, "Salaries.xlsx", "row 1", "year '-2019' is not a whole number"},
    {"a year far beyond any calendar", {Row(1, 1e308)}, kCpi, "Salaries.xlsx", "row 1", "is not a calendar year"},
    {"a sheet of five columns has no year", {{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 1}}, kCpi, "Salaries.xlsx",
     "row 1", "year '' is not a whole number"},
    {"a CPI that is not a decimal number", {Row(1, 2019)}, CpiRows({{2019, "n/a"}}), "Inflation_CPI.xls", "row 2",
     "CPI 'n/a' is not a decimal number"},
    {"a CPI with two signs", {Row(1, 2019)}, CpiRows({{2019, "+-1.8"}}), "Inflation_CPI.xls", "row 2",
     "CPI '+-1.8' is not a decimal number"},
    {"a salary that is text", {Row(1, 2019), Row("lots", 2020)}, kCpi, "Salaries.xlsx", "row 2",
     "salary_paid 'lots' is not a number"},
};
// clang-format on

class SalaryHistoryFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Both steps stand inside the try block, so a case passes whichever of them reports the bad cell.
// An exception of another type is not caught here and fails the test.
TEST_P(SalaryHistoryFailureTest, NamesTheFileTheRowAndTheCell) {
  const FailureCase& tested = GetParam();
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx", tested.salaries);
  testing::WriteXls(folder / "Inflation_CPI.xls", tested.cpi);
  std::ostringstream trace;
  try {
    HistoryResult result = ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace);
    ComputeSalaryChanges(result);
    // Reached when nothing was thrown. Without it, a case whose input is accepted would pass
    // without checking anything.
    FAIL() << tested.behaviour << ": no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::Content) << tested.behaviour;
    EXPECT_EQ(error.file().filename(), tested.file) << tested.behaviour;
    EXPECT_EQ(error.place(), tested.place) << tested.behaviour;
    EXPECT_NE(error.problem().find(tested.problem), std::string::npos) << tested.behaviour << ": " << error.problem();
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, SalaryHistoryFailureTest, ::testing::ValuesIn(kFailureCases),
                         testing::NamedByBehaviour());

// The salary workbook is valid and has a matching row, so an empty trace shows that the missing
// CPI workbook was noticed before that row was handled.
TEST(SalaryHistory, AMissingWorkbookFailsBeforeAnyRowIsRead) {
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx", {Row(1, 2019)});
  std::ostringstream trace;
  EXPECT_THROW(ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace), FileError);
  EXPECT_EQ(trace.str(), "") << "rows were traced although the CPI workbook was missing";
}

}  // namespace
}  // namespace parvane
