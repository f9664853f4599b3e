// SPDX-License-Identifier: MIT
#include "report/chart_series.h"

#include <limits>
#include <optional>

#include "data/calendar_year.h"
#include "data/report_columns.h"
#include "workbook/decimal_text.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Turns the report table into the chart's number vectors, reading one column at a time by its
// header. Each column goes through the same cell-by-cell conversion, under its own rules for blank
// cells and for numbers stored as text. The first cell its rules reject ends the whole read with
// an error naming the column and sheet row, so a caller gets all four series or none.
constexpr std::string_view kYearColumn = report_columns[kYear];
constexpr std::string_view kSalaryColumn = report_columns[kSalaryPaid];
constexpr std::string_view kSalaryChangeColumn = report_columns[kSalaryChange];
constexpr std::string_view kCpiColumn = report_columns[kCpi];

// The report's first sheet row holds the headers, so data row i is sheet row i + 2 as a person
// counts rows in a spreadsheet.
constexpr std::size_t kFirstDataSheetRow = 2;

enum class Blank { Missing, NotANumber };
enum class DigitText { Number, NotANumber };

// How a column treats its cells that are not numbers: blank applies to empty text, digit_text to
// text that spells a number.
struct ColumnRules {
  Blank blank;
  DigitText digit_text;
};

// A FileError's place for a cell of the report: its column's header and its sheet row.
std::string ReportCellPlace(std::string_view column, std::size_t row) {
  return "column '" + std::string(column) + "' row " + std::to_string(row + kFirstDataSheetRow);
}

std::vector<double> NumberColumn(const Table& report, std::string_view name, ColumnRules rules) {
  const std::vector<CellValue>& cells = report.column(name);
  std::vector<double> numbers;
  numbers.reserve(cells.size());
  for (std::size_t row = 0; row < cells.size(); ++row) {
    const CellValue& cell = cells[row];
    if (cell.is_number()) {
      numbers.push_back(cell.number());
      continue;
    }
    const std::string& text = cell.text();
    if (text.empty() && rules.blank == Blank::Missing) {
      // NaN keeps the row's place: cells 1.5, blank, 3 give {1.5, NaN, 3}, so index i means the
      // same report row in every series.
      numbers.push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    // An empty year cell also gets here, as its column's blank rule keeps it from becoming NaN.
    if (rules.digit_text == DigitText::Number) {
      if (const std::optional<double> value = ParseDecimal(text, kYearText)) {
        numbers.push_back(*value);
        continue;
      }
    }
    throw ContentError(report.source(), ReportCellPlace(name, row), "'" + text + "' is not a number");
  }
  return numbers;
}

}  // namespace

ChartSeries ChartSeriesFromTable(const Table& report) {
  ChartSeries series;
  series.year_column = kYearColumn;
  series.salary_column = kSalaryColumn;
  series.salary_change_column = kSalaryChangeColumn;
  series.cpi_column = kCpiColumn;
  series.year_ticks = NumberColumn(report, kYearColumn, {Blank::NotANumber, DigitText::Number});
  series.salary_changes = NumberColumn(report, kSalaryChangeColumn, {Blank::Missing, DigitText::NotANumber});
  series.CPIs = NumberColumn(report, kCpiColumn, {Blank::Missing, DigitText::NotANumber});
  // Strictest of the four: a blank salary throws, and so does the text "61000", which only the
  // year column would try to parse.
  series.salaries = NumberColumn(report, kSalaryColumn, {Blank::NotANumber, DigitText::NotANumber});
  return series;
}

}  // namespace parvane
