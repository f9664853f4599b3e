// SPDX-License-Identifier: MIT
#include "data/salary_history.h"

#include <set>
#include <string_view>

#include "data/buying_power.h"
#include "data/full_name_matcher.h"
#include "data/row_place.h"
#include "data/salary_trace.h"
#include "workbook/decimal_text.h"
#include "workbook/file_error.h"
#include "workbook/number_format.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// A text year of more digits than this cannot be a calendar year either.
constexpr std::size_t kMostYearDigits = 9;

// The quotes set text apart from a number in an error message: a text cell reads as year '2019x',
// a numeric one as year 1e300 without quotes.
std::string Shown(const CellValue& cell) {
  return cell.is_text() ? "'" + cell.text() + "'" : FormatNumber(cell.number());
}

// A numeric employer or position becomes the text FormatNumber gives it. It carries no quotes
// because it goes into the peers' query, not into a message.
std::string TextOf(const CellValue& cell) { return cell.is_text() ? cell.text() : FormatNumber(cell.number()); }

// The peers over the span a verdict covers, settled while the workbook holding their texts is open.
std::optional<Peers> SettledPeers(const PeerRows& rows, const SalaryHistory& history, const std::string& full_name) {
  const std::optional<PaidSpan> span = PaidSpanOf(history);
  // A growth needs two different years, so a history paid in 2020 alone has no peers.
  if (!span || span->first_year == span->last_year) return std::nullopt;
  const SalaryRow& last = history.at(span->last_year).row;
  Peers peers{full_name, TextOf(last[kEmployer]), TextOf(last[kPosition]), span->first_year, span->last_year, 0, {}};
  peers.salary_growths = rows.SalaryGrowthsOfPeers(
      PeerQuery{peers.full_name, peers.employer, peers.position, peers.first_year, peers.last_year});
  return peers;
}

}  // namespace

std::array<CellValue, kReportColumnCount> YearRecord::values() const {
  std::array<CellValue, kReportColumnCount> values;
  // The salaries columns keep their positions in the report, so the row copies index for index. A
  // CPI or change that is missing leaves its slot default-constructed.
  for (std::size_t c = 0; c < kSalaryColumnCount; ++c) values[c] = row[c];
  if (cpi) values[kCpi] = *cpi;
  if (salary_change) values[kSalaryChange] = *salary_change;
  return values;
}

std::optional<long> WholeYearOfText(std::string_view text) {
  // The length is tested before parsing, so ten characters are refused even with leading zeros.
  // Nine digits stay at or below 999,999,999, which fits a 32-bit long in the cast below.
  const std::optional<double> year = text.size() <= kMostYearDigits ? ParseDecimal(text, kYearText) : std::nullopt;
  if (!year) return std::nullopt;
  return static_cast<long>(*year);
}

long SalaryYear(const CellValue& cell, const std::filesystem::path& file, std::size_t sheet_row) {
  const CellView view = cell.is_number() ? CellView::Number(cell.number()) : CellView::Text(cell.text());
  long year = 0;
  if (!WholeYearOf(view, year)) {
    // A number fails only when it is NaN, infinite or beyond kLargestYear; 2019.7 passes as 2019.
    const char* problem = cell.is_number() ? " is not a calendar year" : " is not a whole number";
    throw ContentError(file, RowPlace(sheet_row), "year " + Shown(cell) + problem);
  }
  return year;
}

HistoryResult ReadData(const std::filesystem::path& salaries_file, const std::filesystem::path& cpi_file,
                       const std::string& full_name, std::ostream& trace) {
  const auto salaries = OpenWorkbook(salaries_file);
  // Both workbooks are opened before the scan, so a CPI file that cannot be opened fails before a
  // line is traced.
  const auto cpi_workbook = OpenWorkbook(cpi_file);

  HistoryResult result;
  result.salaries_file = salaries_file;
  SalaryHistory& history = result.history;
  FullNameMatcher person(full_name);
  std::set<long> repeated_years;
  PeerRows peer_rows;
  salaries->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    // Rows are added before the name test, because the job that decides who is a peer is known
    // only after the scan.
    peer_rows.Add(row);
    if (!person.Matches(row.cell(kGivenName), row.cell(kSurname))) return;
    YearRecord record{ToSalaryRow(row), row.index, std::nullopt, std::nullopt};
    const long year = SalaryYear(record.row[kYear], salaries_file, row.index);
    // Traced before the insert, which moves the record away; a row that a later one replaces is
    // traced too.
    trace << TraceLine(record.row) << std::endl;
    // False means the year was already there and its record has been replaced. Three rows for 2020
    // still leave one entry in the set.
    if (!history.insert_or_assign(year, std::move(record)).second) repeated_years.insert(year);
  });
  result.years_with_several_rows.assign(repeated_years.begin(), repeated_years.end());
  if (repeated_years.empty()) result.peers = SettledPeers(peer_rows, history, full_name);

  std::vector<long> years;
  for (const auto& entry : history) years.push_back(entry.first);
  trace << YearsLine(years) << std::endl;

  CpiReading cpi = ReadCpiWorkbook(*cpi_workbook, cpi_file, years);
  for (auto& [year, record] : history) {
    const auto found = cpi.table.find(year);
    if (found != cpi.table.end()) record.cpi = found->second;
  }
  // Moved only now, because the loop above looks the years up in it.
  result.cpi_table = std::move(cpi.table);
  result.warnings = std::move(cpi.warnings);
  return result;
}

void ComputeSalaryChanges(HistoryResult& result) {
  double old_salary = 0;
  for (auto& [year, record] : result.history) {
    const CellValue& salary = record.row[kSalaryPaid];
    if (!salary.is_number()) {
      throw ContentError(result.salaries_file, RowPlace(record.sheet_row),
                         "salary_paid " + Shown(salary) + " is not a number");
    }
    // The first year, and a year after a salary of 0 or less, have nothing to divide by and take
    // the CPI. Salaries of 40000, 42000, 0 and 45000 give the CPI, 5, -100 and the CPI.
    if (old_salary > 0) {
      record.salary_change = (salary.number() - old_salary) / old_salary * 100;
    } else {
      record.salary_change = record.cpi;
    }
    old_salary = salary.number();
  }
}

}  // namespace parvane
