// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "workbook/table.h"

namespace parvane {

// The four series of the chart, in row order of the report (ascending year). A year without a CPI
// has NaN in CPIs and salary_changes.
struct ChartSeries {
  // The headers the series were read from, so the chart's labels follow the report's own names.
  std::string year_column;
  std::string salary_column;
  std::string salary_change_column;
  std::string cpi_column;

  std::vector<double> year_ticks;
  std::vector<double> salary_changes;
  std::vector<double> CPIs;
  std::vector<double> salaries;
};

// Reads the series from the report table by header text. Throws FileError (Content) when a column
// is missing or holds a value that is not a number.
ChartSeries ChartSeriesFromTable(const Table& report);

}  // namespace parvane
