// SPDX-License-Identifier: MIT
#include "tests/support/fixture_workbooks.h"

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>

#include "tests/support/test_support.h"
#include "workbook/xls/xls_writer.h"

namespace parvane::testing {

// Turns rows of cell values into one-sheet workbooks on disk for tests to read. Both writers take
// a cell's place in the nested vectors as its zero-based row and column, so rows may differ in
// length. The .xlsx path drives libxlsxwriter and then hands the finished file to KeepAsXlsxSeed;
// the .xls path goes through XlsWriter. CpiRows builds rows that either writer accepts.
void WriteXlsx(const std::filesystem::path& path, const SheetRows& rows) {
  lxw_workbook* workbook = workbook_new(path.string().c_str());
  if (workbook == nullptr) throw std::runtime_error("libxlsxwriter cannot create " + path.string());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const CellValue& cell = rows[r][c];
      const auto row = static_cast<lxw_row_t>(r);
      const auto column = static_cast<lxw_col_t>(c);
      if (cell.is_number()) {
        worksheet_write_number(sheet, row, column, cell.number(), nullptr);
      } else if (!cell.text().empty()) {
        worksheet_write_string(sheet, row, column, cell.text().c_str(), nullptr);
      }
    }
  }
  // libxlsxwriter writes the package in workbook_close, which also frees the workbook. The seed
  // copy has to come after it, since there is no finished file to read before.
  if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter cannot save " + path.string());
  KeepAsXlsxSeed(path);
}

void WriteXls(const std::filesystem::path& path, const SheetRows& rows, const std::string& sheet_name) {
  XlsWriter workbook;
  const std::size_t sheet = workbook.AddSheet(sheet_name);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      workbook.Write(sheet, static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), rows[r][c]);
    }
  }
  workbook.Save(path);
}

SheetRows CpiRows(const std::vector<std::pair<double, CellValue>>& years) {
  SheetRows rows{{CellValue("year"), CellValue("CPI")}};
  for (const auto& [year, cpi] : years) rows.push_back({CellValue(year), cpi});
  return rows;
}

}  // namespace parvane::testing
