// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace parvane {

// Cells as errors name them for a person, the same in both formats' files: column letters, then
// the row from 1. Rows and columns are counted from 0.

// The column's letters: 0 -> "A", 16383 -> "XFD".
std::string ColumnName(std::uint32_t column);

// Row 6, column 1 -> "B7".
std::string CellName(std::uint32_t row, std::uint32_t column);

}  // namespace parvane
