// SPDX-License-Identifier: MIT
#include "workbook/xlsx/cell_reference.h"

#include <algorithm>

namespace parvane {
namespace {

// Enough digits for any number past the last row to be seen as such without overflowing.
constexpr std::size_t kMaxRowDigits = 9;
// "XFD" has three letters; a fourth is past the last column however it is spelled.
constexpr std::size_t kMaxColumnLetters = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::optional<std::uint64_t> ParseRowNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Leading zeros do not count towards the digit limit. The last character is kept even when it is
  // a zero, so "000" reads as 0.
  std::size_t start = 0;
  while (start + 1 < text.size() && text[start] == '0') ++start;
  if (text.size() - start > kMaxRowDigits) {
    // The whole text is checked first, so ten digits and a letter are no number at all, not a row
    // too large. The value returned only has to compare greater than kSheetRows.
    if (!std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    return std::uint64_t{kSheetRows} + 1;
  }
  std::uint64_t value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  return value;
}

ParsedReference ParseCellReference(std::string_view reference) {
  ParsedReference result;
  std::size_t letters = 0;
  while (letters < reference.size() && IsUpper(reference[letters])) ++letters;
  if (letters == 0 || letters == reference.size()) return result;
  // The row is read before the column is judged, so "ABCDx" is malformed and not past the last
  // column.
  const auto row = ParseRowNumber(reference.substr(letters));
  // Rows count from 1; letting 0 through would wrap when 1 is taken off below.
  if (!row || *row == 0) return result;
  if (letters > kMaxColumnLetters) {
    result.status = ReferenceStatus::PastLastColumn;
    return result;
  }
  std::uint32_t column = 0;
  // Base 26 with digits 1 to 26 and no zero: "AA" is 1 * 26 + 1 = 27, and "XFD" is 24 * 676 + 6 *
  // 26 + 4 = 16384, the last column allowed. Three letters at most keep the sum far from
  // overflowing.
  for (std::size_t i = 0; i < letters; ++i) column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
  if (column > kSheetColumns) {
    result.status = ReferenceStatus::PastLastColumn;
    return result;
  }
  if (*row > kSheetRows) {
    result.status = ReferenceStatus::PastLastRow;
    return result;
  }
  result.status = ReferenceStatus::Ok;
  result.place = CellPlace{static_cast<std::uint32_t>(*row - 1), column - 1};
  return result;
}

std::string ReferenceProblem(ReferenceStatus status, std::string_view reference) {
  const std::string quoted(reference);
  switch (status) {
    case ReferenceStatus::PastLastColumn: return "cell reference " + quoted + " is beyond column XFD";
    case ReferenceStatus::PastLastRow: return "cell reference " + quoted + " is beyond row 1048576";
    case ReferenceStatus::Malformed:
    case ReferenceStatus::Ok: break;
  }
  return "bad cell reference '" + quoted + "'";
}

}  // namespace parvane
