// SPDX-License-Identifier: MIT
#include "data/cpi_workbook.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "data/calendar_year.h"
#include "data/row_place.h"
#include "workbook/decimal_text.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// The CPI workbook's layout: on its first sheet, a header row and then the year and its CPI.
constexpr std::size_t kCpiSheet = 0;
constexpr std::size_t kHeaderRows = 1;
enum CpiColumn : std::size_t { kYearColumn = 0, kCpiColumn = 1 };
constexpr std::size_t kCpiColumnCount = 2;

// A CPI typed as text: a percent change such as "1.8", "-0.4" or " +2 ".
constexpr DecimalSpelling kCpiText{DecimalSpelling::Sign::PlusOrMinus, DecimalSpelling::Space::SpacesAndTabs,
                                   DecimalSpelling::Form::Decimal};

std::optional<double> CpiValueIfAny(const CellView& cell) {
  if (cell.is_number) return cell.number;
  return ParseDecimal(cell.text, kCpiText);
}

double CpiValue(const CellView& cell, const std::filesystem::path& cpi_file, std::size_t sheet_row) {
  const std::optional<double> value = CpiValueIfAny(cell);
  if (!value)
    throw ContentError(cpi_file, RowPlace(sheet_row), "CPI '" + std::string(cell.text) + "' is not a decimal number");
  return *value;
}

// The year of a CPI row: only a number cell holding a whole calendar year; other rows hold no
// year's CPI and are passed over.
std::optional<long> CpiYearIfAny(const CellView& cell) {
  if (!cell.is_number || cell.number != std::trunc(cell.number) || std::fabs(cell.number) > kLargestYear) {
    return std::nullopt;
  }
  return static_cast<long>(cell.number);
}

}  // namespace

CpiReading ReadCpiWorkbook(Workbook& workbook, const std::filesystem::path& cpi_file, std::span<const long> years) {
  CpiReading reading;
  std::set<long> warned_duplicate;
  workbook.scan_sheet(kCpiSheet, kCpiColumnCount, [&](const RowView& row) {
    if (row.index < kHeaderRows) return;
    const std::optional<long> year = CpiYearIfAny(row.cell(kYearColumn));
    if (!year) return;
    if (!std::binary_search(years.begin(), years.end(), *year)) {
      // Another year's CPI matters only to the compounding of prices across the span, and the
      // report never shows it: a value that cannot be read there makes that year's CPI unknown.
      const std::optional<double> value = CpiValueIfAny(row.cell(kCpiColumn));
      if (value) {
        reading.table.insert_or_assign(*year, *value);
      } else {
        reading.table.erase(*year);
      }
      return;
    }
    const double value = CpiValue(row.cell(kCpiColumn), cpi_file, row.index);
    const bool first_row = reading.table.insert_or_assign(*year, value).second;
    if (!first_row && warned_duplicate.insert(*year).second) {
      reading.warnings.push_back(CpiWarning{CpiWarning::Kind::DuplicateYear, *year});
    }
  });
  for (const long year : years) {
    if (!reading.table.contains(year)) reading.warnings.push_back(CpiWarning{CpiWarning::Kind::MissingYear, year});
  }
  return reading;
}

}  // namespace parvane
