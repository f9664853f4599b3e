// SPDX-License-Identifier: MIT
#include "data/salary_row.h"

#include "workbook/number_format.h"

namespace parvane {

// Copies a sheet row's cells into a record by column position, and gives a single cell's text,
// formatting numbers into the caller's buffer.
SalaryRow ToSalaryRow(const RowView& row) {
  SalaryRow record;
  for (std::size_t c = 0; c < kSalaryColumnCount; ++c) record[c] = row.cell(c).to_value();
  return record;
}

std::string_view CellText(const CellView& cell, std::string& scratch) {
  if (!cell.is_number) return cell.text;
  scratch = FormatNumber(cell.number);
  return scratch;
}

}  // namespace parvane
