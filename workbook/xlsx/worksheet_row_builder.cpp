// SPDX-License-Identifier: MIT
#include "workbook/xlsx/worksheet_row_builder.h"

#include "workbook/file_error.h"
#include "workbook/xlsx/ooxml_escapes.h"

namespace parvane::detail {

// Holds the row builder's slower paths: ISO date and escaped-text conversion, and the full
// reference check for what QuickColumn declines; refused input leaves through fail_at as a
// ReadError.
void RowBuilder::fail_at(const std::string& where, const std::string& problem) const {
  throw ReadError(file_, part_ + ", " + where, problem);
}

bool RowBuilder::StoreDate(CellView& cell, std::uint32_t column, std::string_view value) const {
  const std::string_view text = Trim(value);
  // A blank value returns false, so store() leaves the cell empty and used_ does not grow.
  if (text.empty()) return false;
  const std::optional<double> serial = DateSerial(text, dates_);
  if (!serial) fail_at("cell " + CellName(row_, column), "bad date '" + std::string(text) + "' (not ISO 8601)");
  cell.is_number = true;
  cell.number = *serial;
  return true;
}

bool RowBuilder::StoreEscapedText(std::uint32_t column, std::string_view value) {
  if (value.empty()) return false;
  // An offset survives the arena reallocating as later cells append; finish() makes the views.
  // Length is measured afterwards because unescaping shrinks text: "a_x000D_" takes two bytes, not
  // eight.
  const std::size_t offset = arena_.size();
  AppendUnescapedText(value, arena_);
  arena_texts_.push_back(ArenaText{column, offset, arena_.size() - offset});
  return true;
}

std::uint32_t RowBuilder::checked_column(std::string_view reference) const {
  const ParsedReference parsed = ParseCellReference(reference);
  if (parsed.status != ReferenceStatus::Ok) {
    fail_at("row " + std::to_string(row_ + 1), ReferenceProblem(parsed.status, reference));
  }
  // Both rows count from zero: "B7" passes only while row_ is 6.
  if (parsed.place.row != row_) {
    fail_at("row " + std::to_string(row_ + 1), "cell " + std::string(reference) + " is outside its row");
  }
  return parsed.place.column;
}

}  // namespace parvane::detail
