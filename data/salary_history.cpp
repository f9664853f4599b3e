// SPDX-License-Identifier: MIT
#include "data/salary_history.h"

#include <cmath>
#include <set>
#include <string_view>

#include "data/name_search.h"
#include "data/salary_trace.h"
#include "workbook/decimal_text.h"
#include "workbook/file_error.h"
#include "workbook/number_format.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// Years are calendar years; anything this far from zero is a typing error, not a year.
constexpr double kLargestYear = 1e9;
// A text year of more digits than this cannot be a calendar year either.
constexpr std::size_t kMostYearDigits = 9;

std::string RowPlace(std::size_t sheet_row) { return "row " + std::to_string(sheet_row + 1); }

std::string Shown(const CellValue& cell) { return cell.is_text() ? "'" + cell.text() + "'" : FormatNumber(cell.number()); }

// A CPI typed as text in the CPI workbook: a percent change such as "1.8", "-0.4" or " +2 ".
constexpr DecimalSpelling kCpiText{DecimalSpelling::Sign::PlusOrMinus, DecimalSpelling::Space::SpacesAndTabs,
                                   DecimalSpelling::Form::Decimal};
// A year typed as text in the salaries workbook: decimal digits and nothing else.
constexpr DecimalSpelling kYearText{DecimalSpelling::Sign::None, DecimalSpelling::Space::None,
                                    DecimalSpelling::Form::Digits};

std::optional<double> CpiValueIfAny(const CellView& cell) {
  if (cell.is_number) return cell.number;
  return ParseDecimal(cell.text, kCpiText);
}

double CpiValue(const CellView& cell, const std::filesystem::path& cpi_file, std::size_t sheet_row) {
  const std::optional<double> value = CpiValueIfAny(cell);
  if (!value) throw ContentError(cpi_file, RowPlace(sheet_row), "CPI '" + std::string(cell.text) + "' is not a decimal number");
  return *value;
}

}  // namespace

std::array<CellValue, kReportColumnCount> YearRecord::values() const {
  std::array<CellValue, kReportColumnCount> values;
  for (std::size_t c = 0; c < kSalaryColumnCount; ++c) values[c] = row[c];
  if (cpi) values[kCpi] = *cpi;
  if (salary_change) values[kSalaryChange] = *salary_change;
  return values;
}

long YearOf(const CellValue& cell, const std::filesystem::path& file, std::size_t sheet_row) {
  if (cell.is_number()) {
    const double year = std::trunc(cell.number());
    if (!std::isfinite(year) || std::fabs(year) > kLargestYear) {
      throw ContentError(file, RowPlace(sheet_row), "year " + Shown(cell) + " is not a calendar year");
    }
    return static_cast<long>(year);
  }
  const std::string& text = cell.text();
  const std::optional<double> year = text.size() <= kMostYearDigits ? ParseDecimal(text, kYearText) : std::nullopt;
  if (!year) throw ContentError(file, RowPlace(sheet_row), "year " + Shown(cell) + " is not a whole number");
  return static_cast<long>(*year);
}

HistoryResult ReadData(const std::filesystem::path& salaries_file, const std::filesystem::path& cpi_file,
                       const std::string& full_name, std::ostream& trace) {
  const auto salaries = OpenWorkbook(salaries_file);
  const auto cpi_table = OpenWorkbook(cpi_file);

  HistoryResult result;
  SalaryHistory& history = result.history;
  std::string surname_text, given_text;
  std::set<long> repeated_years;
  salaries->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    const std::string_view surname = CellText(row.cell(kSurname), surname_text);
    const std::string_view given_name = CellText(row.cell(kGivenName), given_text);
    if (given_name.size() + 1 + surname.size() != full_name.size()) return;
    const std::string_view wanted = full_name;
    if (wanted.substr(0, given_name.size()) != given_name || wanted[given_name.size()] != ' ' ||
        wanted.substr(given_name.size() + 1) != surname) {
      return;
    }
    YearRecord record{ToSalaryRow(row), row.index, std::nullopt, std::nullopt};
    const long year = YearOf(record.row[kYear], salaries_file, row.index);
    trace << TraceLine(record.row) << std::endl;
    if (!history.insert_or_assign(year, std::move(record)).second) repeated_years.insert(year);
  });
  result.years_with_several_rows.assign(repeated_years.begin(), repeated_years.end());

  std::vector<long> years;
  for (const auto& entry : history) years.push_back(entry.first);
  trace << YearsLine(years) << std::endl;

  std::map<long, bool> warned_duplicate;
  cpi_table->scan_sheet(0, 2, [&](const RowView& row) {
    if (row.index == 0) return;
    const CellView year_cell = row.cell(0);
    if (!year_cell.is_number || year_cell.number != std::trunc(year_cell.number) ||
        std::fabs(year_cell.number) > kLargestYear) {
      return;
    }
    const long year = static_cast<long>(year_cell.number);
    const auto found = history.find(year);
    if (found == history.end()) {
      // Another year's CPI matters only to the compounding of prices across the span, and the
      // report never shows it: a value that cannot be read there makes that year's CPI unknown.
      const std::optional<double> value = CpiValueIfAny(row.cell(1));
      if (value) {
        result.cpi_table.insert_or_assign(year, *value);
      } else {
        result.cpi_table.erase(year);
      }
      return;
    }
    const double value = CpiValue(row.cell(1), cpi_file, row.index);
    result.cpi_table.insert_or_assign(year, value);
    if (found->second.cpi && !warned_duplicate[found->first]) {
      warned_duplicate[found->first] = true;
      result.warnings.push_back(CpiWarning{CpiWarning::Kind::DuplicateYear, found->first});
    }
    found->second.cpi = value;
  });
  for (const auto& [year, record] : history) {
    if (!record.cpi) result.warnings.push_back(CpiWarning{CpiWarning::Kind::MissingYear, year});
  }
  return result;
}

void ComputeSalaryChanges(SalaryHistory& history, const std::filesystem::path& salaries_file) {
  double old_salary = 0;
  for (auto& [year, record] : history) {
    const CellValue& salary = record.row[kSalaryPaid];
    if (!salary.is_number()) {
      throw ContentError(salaries_file, RowPlace(record.sheet_row), "salary_paid " + Shown(salary) + " is not a number");
    }
    if (old_salary > 0) {
      record.salary_change = (salary.number() - old_salary) / old_salary * 100;
    } else {
      record.salary_change = record.cpi;
    }
    old_salary = salary.number();
  }
}

}  // namespace parvane
