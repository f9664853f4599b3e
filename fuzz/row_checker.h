// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "workbook/workbook.h"

namespace parvane::fuzz {

// The row handler of the reader targets. It reads every byte of every cell handed out, so the
// sanitizers see a cell that points into freed or foreign memory, and it stops the run (abort)
// when a scan breaks what Workbook::scan_sheet promises: rows 0, 1, 2, ... each once, no row
// wider than the column limit or the extent.
class RowChecker {
 public:
  explicit RowChecker(std::size_t column_limit) : column_limit_(column_limit) {}

  void operator()(const RowView& row);
  // Call once the scan returned.
  void check_extent(const SheetExtent& extent) const;

 private:
  std::size_t column_limit_;
  std::size_t next_row_ = 0;
  std::size_t widest_kept_ = 0;
};

// Scans the sheet with a RowChecker and checks the extent.
void ScanAndCheck(Workbook& workbook, std::size_t sheet, std::size_t column_limit);

[[noreturn]] void Broken(const char* what);

}  // namespace parvane::fuzz
