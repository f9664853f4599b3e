// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <vector>

#include "workbook/workbook.h"

namespace parvane {

// Year to that year's CPI change in percent, as the CPI workbook gives it: the last row for a
// year counts.
using CpiTable = std::map<long, double>;

// Something about the CPI table the user should know, though the history was still built.
struct CpiWarning {
  enum class Kind { MissingYear, DuplicateYear };
  Kind kind;
  long year;

  bool operator==(const CpiWarning&) const = default;
};

struct CpiReading {
  // Every year of the CPI workbook. A year whose last row holds no decimal number is left out,
  // unless it is one of the years asked for: then reading fails.
  CpiTable table;
  // For the years asked for: each found in more than one row once, in the order their second
  // row comes, then each found in no row, ascending.
  std::vector<CpiWarning> warnings;
};

// Reads the first sheet of the CPI workbook: a header row, then one row per year with the year in
// the first column and that year's CPI change in the second. A row whose year is not a number
// cell holding a whole calendar year is no year's row. A CPI is a number cell or a decimal text
// ("1.8", " +2 "). `years`, ascending, are the years the caller needs: a CPI of one of them that
// is not a decimal number throws FileError (Content) naming the row.
CpiReading ReadCpiWorkbook(Workbook& workbook, const std::filesystem::path& cpi_file, std::span<const long> years);

}  // namespace parvane
