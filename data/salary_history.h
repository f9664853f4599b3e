// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/calendar_year.h"
#include "data/cpi_workbook.h"
#include "data/peers.h"
#include "data/report_columns.h"
#include "data/salary_row.h"

namespace parvane {

// One year of a person's history: the salaries row of that year, the year's CPI change and the
// salary change, both in percent. A year without a CPI row has no CPI; a change that would have
// been taken from that missing CPI is missing too.
struct YearRecord {
  SalaryRow row;
  std::size_t sheet_row = 0;  // where the row stood in the salaries sheet, from 0
  std::optional<double> cpi;
  std::optional<double> salary_change;

  // The values of the report's columns (report_columns.h), at their places; a missing value is
  // empty text.
  std::array<CellValue, kReportColumnCount> values() const;
};

// Whole-number year to record, walked in ascending order of year.
using SalaryHistory = std::map<long, YearRecord>;

struct HistoryResult {
  SalaryHistory history;
  // Where the history's rows stand, for errors about them.
  std::filesystem::path salaries_file;
  std::vector<CpiWarning> warnings;  // about the history's years, as CpiReading gives them
  // Every year of the CPI workbook, also those the history skips, as CpiReading gives them.
  CpiTable cpi_table;
  // Years, ascending, for which the salaries sheet has more than one of the person's rows: the
  // last in sheet order is the one kept, so a full name shared by two people reads as one history.
  std::vector<long> years_with_several_rows;
  // The others in the person's last-year job over the span a verdict covers (the first year
  // paid above 0 to the last), settled from the same pass; none without such a span of two
  // years or where the history took a later row over an earlier one.
  std::optional<Peers> peers;
};

// Builds the history of the person whose given name, a space and surname equal `full_name`
// exactly, and the person's peers from the same pass over the salaries sheet. Writes each
// matched row and then the years found to `trace`, a line each, flushed. Opens the salaries
// workbook and then the CPI workbook; both are released when it returns or throws. Throws
// FileError (Kind::Content for a year or CPI cell that cannot be used).
HistoryResult ReadData(const std::filesystem::path& salaries_file, const std::filesystem::path& cpi_file,
                       const std::string& full_name, std::ostream& trace);

// Gives every year of the history its salary change against the previous year present, or the
// year's CPI where there is no previous salary above 0. Throws FileError naming the salaries row
// of a salary that is not a number.
void ComputeSalaryChanges(HistoryResult& result);

// The whole-number year of a salaries cell: a number truncated toward zero, or a text of
// decimal digits; none for anything else. Inline for a number: every row of the sheet asks.
std::optional<long> WholeYearOfText(std::string_view text);
// The year goes into `year`, the return says whether there is one: an optional kept alive
// across calls, as the peers' reading of every row would, GCC holds in two stores and reads back
// in one load, which waits for them.
inline bool WholeYearOf(const CellView& cell, long& year) {
  if (!cell.is_number) {
    const std::optional<long> text_year = WholeYearOfText(cell.text);
    if (text_year) year = *text_year;
    return text_year.has_value();
  }
  const double whole = std::trunc(cell.number);
  // Not a number and the infinities fail the comparison too.
  if (!(std::fabs(whole) <= kLargestYear)) return false;
  year = static_cast<long>(whole);
  return true;
}
// The year of a salaries row, by the same rule; anything else throws FileError naming the row
// (the CPI table, by contrast, passes over a row without a year).
long SalaryYear(const CellValue& cell, const std::filesystem::path& file, std::size_t sheet_row);

}  // namespace parvane
