// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace parvane {

// One cell as read from a workbook: a UTF-8 text or a double. An empty cell is empty text.
// Texts and numbers are never converted into each other here.
class CellValue {
 public:
  CellValue() = default;
  CellValue(std::string text) : value_(std::move(text)) {}
  CellValue(std::string_view text) : value_(std::string(text)) {}
  CellValue(const char* text) : value_(std::string(text)) {}
  CellValue(double number) : value_(number) {}
  CellValue(int number) : value_(static_cast<double>(number)) {}

  bool is_text() const { return std::holds_alternative<std::string>(value_); }
  bool is_number() const { return std::holds_alternative<double>(value_); }
  // Precondition: is_text() / is_number().
  const std::string& text() const { return std::get<std::string>(value_); }
  double number() const { return std::get<double>(value_); }

  bool operator==(const CellValue&) const = default;

 private:
  std::variant<std::string, double> value_;
};

// Marks a cell whose text does not come from the workbook's table of shared strings.
inline constexpr std::uint32_t kNoSharedString = UINT32_MAX;

// A cell handed out while a sheet is scanned. Its text points into the reader's buffers and is
// valid only until the row handler returns; keep a CellValue to hold on to it.
// The flag comes last, beside the index: first, its padding made a cell 40 bytes where 32 hold
// it, and a sheet's cells are written on one thread and read on another, a million rows a scan.
struct CellView {
  double number = 0;
  std::string_view text;
  // Where the text stands in the workbook's table of shared strings, for a cell that refers to
  // it. Within one scan, two cells of the same index hold the same text, so a caller can compare
  // the index instead of the text (the reverse does not hold: a table may repeat a text). Such a
  // text lies in the table itself, which the workbook holds: unlike other texts it stays valid
  // after the row handler returns, for as long as the workbook is open.
  std::uint32_t shared_string = kNoSharedString;
  bool is_number = false;

  static CellView Number(double value) {
    CellView cell;
    cell.number = value;
    cell.is_number = true;
    return cell;
  }
  static CellView Text(std::string_view text, std::uint32_t shared_string = kNoSharedString) {
    CellView cell;
    cell.text = text;
    cell.shared_string = shared_string;
    return cell;
  }

  CellValue to_value() const { return is_number ? CellValue(number) : CellValue(text); }
};
static_assert(sizeof(CellView) <= 32, "a cell fits half a cache line");

// One row during a scan: the cells of columns 0 .. n-1, where n is at most the caller's column
// limit and may be less than that for a shorter row; cell() reads past the end as empty text.
struct RowView {
  std::size_t index = 0;
  std::span<const CellView> cells;

  CellView cell(std::size_t column) const { return column < cells.size() ? cells[column] : CellView{}; }
};

}  // namespace parvane
