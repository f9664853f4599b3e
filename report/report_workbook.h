// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "data/report_columns.h"
#include "data/salary_history.h"
#include "workbook/table.h"

namespace parvane {

// The report's column headers, in column order.
inline constexpr const auto& out_headers = report_columns;

// The one worksheet of the report.
inline const std::string report_sheet = "Data";

// Writes the history to `output` as a one-sheet workbook: the headers, then one row per year in
// ascending order, texts as text cells and numbers as number cells. Creates the report's folder
// when missing. The save is atomic: on failure any earlier report stays whole. Throws FileError,
// of kind Write and naming `output` also for a history the writer refuses before any file is
// touched.
void WriteReport(const SalaryHistory& history, const std::filesystem::path& output);

// Reads the report back as a table whose columns are found by their headers. Throws FileError.
Table ReadReport(const std::filesystem::path& output);

}  // namespace parvane
