// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace parvane {

// A FileError's place for a sheet row counted from 0, as a person counts rows in a spreadsheet.
inline std::string RowPlace(std::size_t sheet_row) { return "row " + std::to_string(sheet_row + 1); }

}  // namespace parvane
