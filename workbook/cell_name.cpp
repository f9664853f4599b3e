// SPDX-License-Identifier: MIT
#include "workbook/cell_name.h"

namespace parvane {

std::string ColumnName(std::uint32_t column) {
  std::string name;
  std::uint32_t n = column + 1;
  while (n > 0) {
    // The letters count from 1 with no zero digit, hence n - 1: column 26 gives n = 27, then 1, so
    // "AA".
    const std::uint32_t digit = (n - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + digit));
    n = (n - 1) / 26;
  }
  return name;
}

std::string CellName(std::uint32_t row, std::uint32_t column) {
  // Widened before adding 1, so row UINT32_MAX cannot wrap to 0.
  return ColumnName(column) + std::to_string(std::uint64_t{row} + 1);
}

}  // namespace parvane
