// SPDX-License-Identifier: MIT
#include "report/report_workbook.h"

#include <gtest/gtest.h>

#include "tests/report/report_histories.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// Every cell of the report's first sheet, row by row.
std::vector<std::vector<CellValue>> Cells(const std::filesystem::path& file) {
  std::vector<std::vector<CellValue>> rows;
  OpenWorkbook(file)->scan_sheet(0, 64, [&](const RowView& row) {
    // The row is added before its cells are looked at, so a scanned row without cells still counts
    // as an empty row.
    rows.emplace_back();
    for (const CellView& cell : row.cells) rows.back().push_back(cell.to_value());
  });
  return rows;
}

class ReportWorkbookTest : public ::testing::TestWithParam<testing::NamedHistory> {};

// Runs once per history from ReportHistories and compares the file with the rows stated there, so
// a number stored as text, or a text year stored as a number, shows up as a difference.
TEST_P(ReportWorkbookTest, HoldsTheHeadersThenOneRowPerYearWithKindsKept) {
  const auto& [name, history, report] = GetParam();
  testing::TempDir folder;
  // Nothing here creates "Output", so WriteReport has to make the folder itself.
  const auto output = folder / "Output" / "data.xls";
  WriteReport(history, output);

  const auto workbook = OpenWorkbook(output);
  EXPECT_EQ(workbook->sheet_names(), std::vector<std::string>{"Data"}) << name;
  std::vector<std::vector<CellValue>> expected;
  // Brings the stated rows into the form in which Cells returns them. In cpi_missing the row for
  // 2019 ends in two blanks, CPI and salary_change, so seven of its nine cells remain.
  for (const auto& row : report) {
    // A blank reads back as empty text, and a row read back ends at its last cell.
    expected.emplace_back();
    for (const testing::ReportCell& cell : row) expected.back().push_back(cell.value_or(CellValue("")));
    while (!expected.back().empty() && expected.back().back() == CellValue("")) expected.back().pop_back();
  }
  EXPECT_EQ(Cells(output), expected) << name << ": the report's cells differ from what it must hold";
}

// The history's name is used as it stands, without CaseName, so a space or hyphen in it would make
// an invalid test name.
INSTANTIATE_TEST_SUITE_P(Histories, ReportWorkbookTest, ::testing::ValuesIn(testing::ReportHistories()),
                         [](const auto& info) { return info.param.name; });

TEST(ReportWorkbook, ReadsBackAsColumnsByHeader) {
  testing::TempDir folder;
  const auto output = folder / "data.xls";
  WriteReport(testing::ReportHistories()[2].history, output);
  const Table report = ReadReport(output);
  // The header row is not counted: three_years has four rows in the sheet and three in the table.
  EXPECT_EQ(report.row_count(), 3u);
  EXPECT_EQ(report.column("salary_change"), (std::vector<CellValue>{1.8, 10, -10}));
  EXPECT_EQ(report.column("year"), (std::vector<CellValue>{2019, 2020, 2021}));
  // A header has to match as a whole; "salary" is merely the start of "salary_paid" and
  // "salary_change".
  EXPECT_THROW(report.column("salary"), FileError) << "a header that is not in the report was found";
}

TEST(ReportWorkbook, ALongerReportIsFullyReplacedByAShorterOne) {
  testing::TempDir folder;
  const auto output = folder / "data.xls";
  const auto histories = testing::ReportHistories();
  // The order matters: three_years fills four rows with its header, then one_year needs two. Rows
  // three and four would remain if the second write went over the first in place.
  WriteReport(histories[2].history, output);
  WriteReport(histories[1].history, output);
  EXPECT_EQ(Cells(output).size(), 2u) << "rows of the earlier, longer report survived";
}

TEST(ReportWorkbook, AnUnwritableReportFailsNamingTheFile) {
  testing::TempDir folder;
  // A plain file takes the name the folder needs, so neither the folder nor the report within it
  // can be created.
  testing::WriteFile(folder / "Output", "a file where the report's folder should be");
  try {
    WriteReport(testing::ReportHistories()[1].history, folder / "Output" / "data.xls");
    FAIL() << "the report was reported saved";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::Write);
    // The error has to name the report that was asked for, not the "Output" path that stands in
    // its way.
    EXPECT_EQ(error.file(), folder / "Output" / "data.xls");
  }
  EXPECT_EQ(testing::ReadFile(folder / "Output"), "a file where the report's folder should be");
}

TEST(ReportWorkbook, AHistoryTheWriterRefusesFailsNamingTheFile) {
  testing::TempDir folder;
  SalaryHistory history = testing::ReportHistories()[1].history;
  // One character above the limit of 32767. The history is this test's own object, as
  // ReportHistories builds a new list on each call, so the change does not reach other tests.
  history.begin()->second.row[kPosition] = CellValue(std::string(32768, 'x'));
  try {
    WriteReport(history, folder / "Output" / "data.xls");
    FAIL() << "a text longer than a cell holds was reported saved";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::Write);
    EXPECT_EQ(error.file(), folder / "Output" / "data.xls");
    EXPECT_EQ(error.problem(), "a cell text is longer than 32767 characters");
  }
  // The missing folder shows that the text is refused before anything is created on disk.
  EXPECT_FALSE(std::filesystem::exists(folder / "Output")) << "the refused report touched the folder";
}

}  // namespace
}  // namespace parvane
