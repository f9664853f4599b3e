// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <vector>

#include "workbook/cell_value.h"

namespace parvane::testing {

using SheetRows = std::vector<std::vector<CellValue>>;

// A one-sheet .xlsx written by libxlsxwriter, as spreadsheet programs save it (shared strings).
// An empty text cell is left out of the file, as a blank cell is.
void WriteXlsx(const std::filesystem::path& path, const SheetRows& rows);

// A one-sheet .xls written by the project's own writer.
void WriteXls(const std::filesystem::path& path, const SheetRows& rows, const std::string& sheet_name = "Sheet1");

// The yearly CPI changes of the sample data: a header row, then (year, percent) rows.
SheetRows CpiRows(const std::vector<std::pair<double, CellValue>>& years);

}  // namespace parvane::testing
