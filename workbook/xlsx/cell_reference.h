// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvane {

// The grid of a worksheet: columns A..XFD and rows 1..1048576, the largest sheet a spreadsheet
// holds; a reference past either edge means a damaged file, never a real cell.
inline constexpr std::uint32_t kSheetColumns = 16384;
inline constexpr std::uint32_t kSheetRows = 1048576;

// A cell's place, counted from 0.
struct CellPlace {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
};

// Why a reference could not be read; Ok when it could.
enum class ReferenceStatus { Ok, Malformed, PastLastColumn, PastLastRow };

struct ParsedReference {
  ReferenceStatus status = ReferenceStatus::Malformed;
  CellPlace place;
};

// "B7" -> row 6, column 1. Letters then digits, nothing else (no '$', no spaces).
ParsedReference ParseCellReference(std::string_view reference);

// A row number as written in <row r="7">: 1-based; nullopt when it is not a number at all.
// The caller checks the upper bound (kSheetRows) to name the problem.
std::optional<std::uint64_t> ParseRowNumber(std::string_view text);

// The problem text for a reference that did not read, e.g. "cell reference XFE1 is beyond column XFD".
std::string ReferenceProblem(ReferenceStatus status, std::string_view reference);

}  // namespace parvane
