// SPDX-License-Identifier: MIT
#include "workbook/table.h"

#include <algorithm>

#include "workbook/file_error.h"
#include "workbook/number_format.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// Tables are small (a report of one person's years); a wide sheet is cut at this many columns.
constexpr std::size_t kMaxTableColumns = 256;

// A numeric header is looked up by its written form: a cell holding 2019.0 is found as "2019".
std::string HeaderText(const CellView& cell) {
  return cell.is_number ? FormatNumber(cell.number) : std::string(cell.text);
}

}  // namespace

Table::Table(std::filesystem::path source, std::vector<std::string> column_names,
             std::vector<std::vector<CellValue>> columns)
    : source_(std::move(source)), column_names_(std::move(column_names)), columns_(std::move(columns)) {}

// Everything is collected in locals while the scan runs, so a scan that fails midway throws
// without leaving a partial Table.
Table Table::Read(const std::filesystem::path& path, const std::string& sheet_name) {
  auto workbook = OpenWorkbook(path);
  const std::size_t sheet = SheetIndex(*workbook, sheet_name);
  std::vector<std::string> names;
  std::vector<std::vector<CellValue>> columns;
  workbook->scan_sheet(sheet, kMaxTableColumns, [&](const RowView& row) {
    if (row.index == 0) {
      for (const CellView& cell : row.cells) names.push_back(HeaderText(cell));
      columns.resize(names.size());
      return;
    }
    // The header row fixes the width. With three headers, a row of five cells loses the last two
    // and a row of one gains two empty texts, so the columns stay equally long.
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(row.cell(c).to_value());
  });
  return Table(path, std::move(names), std::move(columns));
}

// The first column stands for the rest, which Read keeps at the same length; the header row is not
// counted.
std::size_t Table::row_count() const { return columns_.empty() ? 0 : columns_.front().size(); }

// The match is exact, including case, and where two headers are equal the leftmost wins.
const std::vector<CellValue>& Table::column(std::string_view name) const {
  const auto found = std::find(column_names_.begin(), column_names_.end(), name);
  if (found == column_names_.end()) throw ContentError(source_, "", "no column headed '" + std::string(name) + "'");
  return columns_[static_cast<std::size_t>(found - column_names_.begin())];
}

}  // namespace parvane
