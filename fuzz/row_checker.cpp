// SPDX-License-Identifier: MIT
#include "fuzz/row_checker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parvane::fuzz {
namespace {

// Where the touched bytes go, so the compiler cannot leave out the reads.
volatile std::uint64_t g_sink = 0;

}  // namespace

void Broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

void RowChecker::operator()(const RowView& row) {
  // One comparison with the number of rows seen so far catches a gap, a repeat and a wrong order:
  // after rows 0 and 1, next_row_ is 2, so another 1 or an early 3 aborts.
  if (row.index != next_row_) Broken("rows are not handed out 0, 1, 2, ... each once");
  if (row.cells.size() > column_limit_) Broken("a row holds more cells than the column limit");
  ++next_row_;
  if (row.cells.size() > widest_kept_) widest_kept_ = row.cells.size();
  std::uint64_t sum = 0;
  for (const CellView& cell : row.cells) {
    if (cell.is_number) {
      // isnan has to load the number, so its bytes are read too.
      sum += std::isnan(cell.number) ? 1 : 2;
    } else {
      for (const char c : cell.text) sum += static_cast<unsigned char>(c);
    }
  }
  g_sink = g_sink + sum;
}

void RowChecker::check_extent(const SheetExtent& extent) const {
  if (extent.row_count != next_row_) Broken("the extent's row count differs from the rows handed out");
  // Only a narrower extent fails; a sheet without rows passes with a column count of 0.
  if (extent.column_count < widest_kept_) Broken("a row is wider than the extent's column count");
}

void ScanAndCheck(Workbook& workbook, std::size_t sheet, std::size_t column_limit) {
  RowChecker checker(column_limit);
  // The lambda captures checker by reference, so check_extent compares the counts gathered during
  // the scan.
  const SheetExtent extent = workbook.scan_sheet(sheet, column_limit, [&](const RowView& row) { checker(row); });
  checker.check_extent(extent);
}

}  // namespace parvane::fuzz
