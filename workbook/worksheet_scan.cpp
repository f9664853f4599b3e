// SPDX-License-Identifier: MIT
#include "workbook/worksheet_scan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "workbook/cell_reference.h"
#include "workbook/file_error.h"
#include "workbook/xml_scanner.h"

namespace parvane {
namespace {

enum class CellType { Number, Shared, Inline, String, Boolean, Error, Date };

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool ParseCellType(std::string_view text, CellType& type) {
  if (text == "s") type = CellType::Shared;
  else if (text == "n") type = CellType::Number;
  else if (text == "inlineStr") type = CellType::Inline;
  else if (text == "str") type = CellType::String;
  else if (text == "b") type = CellType::Boolean;
  else if (text == "e") type = CellType::Error;
  else if (text == "d") type = CellType::Date;
  else return false;
  return true;
}

// The column of a reference such as "AB7" in row "7", when it is written the plain way (one to
// three capitals, then exactly the row's digits); nullopt sends it to the full check.
std::optional<std::uint32_t> QuickColumn(std::string_view reference, std::string_view row_digits) {
  constexpr std::size_t kMaxLetters = 3;
  std::size_t letters = 0;
  std::uint32_t column = 0;
  while (letters < reference.size() && letters < kMaxLetters && reference[letters] >= 'A' && reference[letters] <= 'Z') {
    column = column * 26 + static_cast<std::uint32_t>(reference[letters] - 'A' + 1);
    ++letters;
  }
  if (letters == 0 || column > kSheetColumns) return std::nullopt;
  const std::string_view digits = reference.substr(letters);
  if (digits.size() != row_digits.size()) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] != row_digits[i]) return std::nullopt;
  }
  return column - 1;
}

// A text that lives in the row's own arena, placed into its CellView once the row is complete.
struct ArenaText {
  std::size_t column;
  std::size_t offset;
  std::size_t length;
};

class WorksheetReader {
 public:
  WorksheetReader(ByteSource& source, const SharedStrings& strings, std::size_t column_limit, const RowHandler& on_row,
                  const std::filesystem::path& file, const std::string& part)
      : scanner_(source, file, part), strings_(strings),
        limit_(std::min<std::size_t>(column_limit, kSheetColumns)), on_row_(on_row), cells_(limit_) {}

  SheetExtent read() {
    if (scanner_.next() != XmlScanner::Token::StartElement) scanner_.fail("not a worksheet");
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::End) break;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.depth() == 2 && scanner_.local_name() == "sheetData") {
        read_sheet_data();
      } else {
        scanner_.skip_element();
      }
    }
    return SheetExtent{next_row_, widest_};
  }

 private:
  [[noreturn]] void fail_at(const std::string& where, const std::string& problem) const {
    throw ReadError(scanner_.file(), scanner_.part() + ", " + where, problem);
  }
  std::string cell_name(std::uint32_t row, std::uint32_t column) const {
    return ColumnName(column) + std::to_string(std::uint64_t{row} + 1);
  }

  void read_sheet_data() {
    const std::size_t depth = scanner_.depth();
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) return;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "row") {
        read_row();
      } else {
        scanner_.skip_element();
      }
    }
  }

  void read_row() {
    std::uint64_t index = next_row_;
    if (const XmlAttribute* r = scanner_.attribute("r")) {
      const auto number = ParseRowNumber(r->value);
      if (!number || *number == 0) scanner_.fail("bad row number '" + std::string(r->value) + "'");
      if (*number > kSheetRows) scanner_.fail("row " + std::string(r->value) + " is beyond row 1048576");
      index = *number - 1;
      if (index < next_row_) {
        fail_at("row " + std::to_string(index + 1), "the row comes after row " + std::to_string(next_row_));
      }
    } else if (index >= kSheetRows) {
      scanner_.fail("more than 1048576 rows");
    }
    for (std::uint64_t gap = next_row_; gap < index; ++gap) on_row_(RowView{static_cast<std::size_t>(gap), {}});
    row_ = static_cast<std::uint32_t>(index);
    row_digits_ = std::to_string(index + 1);

    std::fill(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(used_), CellView{});
    used_ = 0;
    width_ = 0;
    next_column_ = 0;
    arena_.clear();
    arena_texts_.clear();

    const std::size_t depth = scanner_.depth();
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "c") {
        read_cell();
      } else {
        scanner_.skip_element();
      }
    }

    for (const ArenaText& t : arena_texts_) cells_[t.column].text = std::string_view(arena_).substr(t.offset, t.length);
    on_row_(RowView{row_, std::span<const CellView>(cells_.data(), used_)});
    widest_ = std::max(widest_, width_);
    next_row_ = index + 1;
  }

  void read_cell() {
    std::uint32_t column = next_column_;
    if (const XmlAttribute* r = scanner_.attribute("r")) {
      const auto quick = QuickColumn(r->value, row_digits_);
      column = quick ? *quick : checked_column(r->value);
    } else if (column >= kSheetColumns) {
      fail_at("row " + std::to_string(row_ + 1), "more than 16384 cells in the row");
    }
    CellType type = CellType::Number;
    if (const XmlAttribute* t = scanner_.attribute("t")) {
      if (!ParseCellType(t->value, type)) {
        fail_at("cell " + cell_name(row_, column), "unknown cell type '" + std::string(t->value) + "'");
      }
    }
    next_column_ = column + 1;
    width_ = std::max<std::size_t>(width_, column + 1);

    const bool kept = column < limit_;
    const std::size_t depth = scanner_.depth();
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      const std::string_view name = scanner_.local_name();
      if (name == "v") {
        const std::string_view text = scanner_.element_text();
        if (kept) store(column, type, text);
      } else if (name == "is") {
        inline_.clear();
        ReadStringItem(scanner_, inline_);
        if (kept && type == CellType::Inline) store(column, CellType::String, inline_);
      } else {
        scanner_.skip_element();
      }
    }
  }

  std::uint32_t checked_column(std::string_view reference) const {
    const ParsedReference parsed = ParseCellReference(reference);
    if (parsed.status != ReferenceStatus::Ok) {
      fail_at("row " + std::to_string(row_ + 1), ReferenceProblem(parsed.status, reference));
    }
    if (parsed.place.row != row_) {
      fail_at("row " + std::to_string(row_ + 1), "cell " + std::string(reference) + " is outside its row");
    }
    return parsed.place.column;
  }

  // Puts the cell's value into its column; the text is valid only during this call.
  void store(std::uint32_t column, CellType type, std::string_view value) {
    CellView& cell = cells_[column];
    cell = CellView{};
    switch (type) {
      case CellType::Number: {
        const std::string_view text = Trim(value);
        if (text.empty()) return;
        cell.is_number = true;
        cell.number = parse_number(text, column);
        break;
      }
      case CellType::Boolean: {
        const std::string_view text = Trim(value);
        if (text.empty()) return;
        cell.is_number = true;
        if (text == "1" || text == "true") {
          cell.number = 1;
        } else if (text == "0" || text == "false") {
          cell.number = 0;
        } else {
          fail_at("cell " + cell_name(row_, column), "bad boolean '" + std::string(text) + "'");
        }
        break;
      }
      case CellType::Shared: {
        const std::string_view text = Trim(value);
        if (text.empty()) return;
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        if (error == std::errc::result_out_of_range || (error == std::errc() && end == text.data() + text.size() &&
                                                        index >= strings_.size())) {
          fail_at("cell " + cell_name(row_, column), "shared-string index " + std::string(text) +
                                                         " is out of range (the table has " +
                                                         std::to_string(strings_.size()) + ")");
        }
        if (error != std::errc() || end != text.data() + text.size()) {
          fail_at("cell " + cell_name(row_, column), "bad shared-string index '" + std::string(text) + "'");
        }
        cell.text = strings_.at(index);
        break;
      }
      case CellType::Inline:
      case CellType::String:
      case CellType::Error:
      case CellType::Date:
        if (value.empty()) return;
        arena_texts_.push_back(ArenaText{column, arena_.size(), value.size()});
        arena_.append(value);
        break;
    }
    used_ = std::max<std::size_t>(used_, column + 1);
  }

  double parse_number(std::string_view text, std::uint32_t column) const {
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    double number = 0;
    const bool starts_well = !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.front())) ||
                                                 digits.front() == '-' || digits.front() == '.');
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::general);
    if (!starts_well || error != std::errc() || end != digits.data() + digits.size()) {
      fail_at("cell " + cell_name(row_, column), "bad number '" + std::string(text) + "'");
    }
    return number;
  }

  XmlScanner scanner_;
  const SharedStrings& strings_;
  const std::size_t limit_;
  const RowHandler& on_row_;
  std::vector<CellView> cells_;
  std::size_t used_ = 0;
  std::size_t width_ = 0;
  std::size_t widest_ = 0;
  std::uint64_t next_row_ = 0;
  std::uint32_t row_ = 0;
  std::string row_digits_;
  std::uint32_t next_column_ = 0;
  std::string inline_;
  std::string arena_;
  std::vector<ArenaText> arena_texts_;
};

}  // namespace

SheetExtent ScanWorksheet(ByteSource& source, const SharedStrings& strings, std::size_t column_limit,
                          const RowHandler& on_row, const std::filesystem::path& file, const std::string& part) {
  WorksheetReader reader(source, strings, column_limit, on_row, file, part);
  return reader.read();
}

SheetExtent ScanWorksheetXml(std::string_view xml, const SharedStrings& strings, std::size_t column_limit,
                             const RowHandler& on_row) {
  MemorySource source(xml);
  return ScanWorksheet(source, strings, column_limit, on_row, "", "xl/worksheets/sheet1.xml");
}

}  // namespace parvane
