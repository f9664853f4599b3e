// SPDX-License-Identifier: MIT
#pragma once

// The cells of one row, checked and placed as the scan reads them. What runs per cell is defined
// here, so that the scan and the workers reading ahead, each in its own file, inline it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_name.h"
#include "workbook/cell_value.h"
#include "workbook/decimal_text.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/date_system.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_fast_path.h"

namespace parvane::detail {

enum class CellType { Number, Shared, Inline, String, Boolean, Error, Date };

// A number cell's value as writers save it: "-123", "118817.07", "1.5E-7", now and then "+5".
inline constexpr DecimalSpelling kCellNumber{DecimalSpelling::Sign::PlusOrMinus, DecimalSpelling::Space::None,
                                             DecimalSpelling::Form::Decimal};

inline std::string_view Trim(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

inline bool ParseCellType(std::string_view text, CellType& type) {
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
inline std::optional<std::uint32_t> QuickColumn(std::string_view reference, std::string_view row_digits) {
  constexpr std::size_t kMaxLetters = 3;
  std::size_t letters = 0;
  std::uint32_t column = 0;
  while (letters < reference.size() && letters < kMaxLetters && reference[letters] >= 'A' &&
         reference[letters] <= 'Z') {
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

// Whether RowBuilder::read_usual_cell reads the usual cells whole, or leaves every cell to the
// general way (the fuzz target compares the two). A plain variable, read by each builder as a
// scan starts: set only while no scan runs.
inline bool usual_cells_read_whole = true;
inline void SetUsualCellsReadWhole(bool on) { usual_cells_read_whole = on; }

// A text that lives in a row's own arena, placed into its CellView once the row is complete.
struct ArenaText {
  std::size_t cell;  // the column in a RowBuilder, the index into its cells in a Block
  std::size_t offset;
  std::size_t length;
};
// The white space last met at the places between a row's elements, for SkipSpaceAsBefore.
struct SpaceRuns {
  SpaceRun before_cell;
  SpaceRun before_row_end;
  SpaceRun before_value;
  SpaceRun after_value;
};

// The cells of one row as they are read: places, types and values checked, texts kept in an
// arena. The scan and the workers reading ahead both use it, so both check alike.
class RowBuilder {
 public:
  // The columns a usual cell may be in: A to Z, whose references have one letter.
  static constexpr std::uint32_t kUsualColumns = 26;

  RowBuilder(const SharedStrings& strings, DateSystem dates, std::size_t limit, const std::filesystem::path& file,
             const std::string& part)
      : texts_(strings.texts()),
        strings_size_(strings.size()),
        dates_(dates),
        limit_(limit),
        usual_columns_(usual_cells_read_whole ? static_cast<std::uint32_t>(std::min<std::size_t>(kUsualColumns, limit))
                                              : 0),
        file_(file),
        part_(part),
        own_cells_(limit) {}
  RowBuilder(const RowBuilder&) = delete;
  RowBuilder& operator=(const RowBuilder&) = delete;

  // Where the rows started from now on put their cells: limit() of them from `place`, which the
  // caller holds (a block read ahead keeps its rows' cells so, without a copy of each row), or
  // the builder's own for nullptr. What lies there is never read: a row's cells are each written
  // or emptied as the row reaches them.
  void write_cells_to(CellView* place) { cells_ = place ? place : own_cells_.data(); }

  std::size_t limit() const { return limit_; }
  std::uint32_t row() const { return row_; }
  std::size_t width() const { return in_order_ ? next_column_ : width_; }
  const std::string& arena() const { return arena_; }
  const std::vector<ArenaText>& arena_texts() const { return arena_texts_; }
  SpaceRuns& space_runs() { return space_; }
  // Whether a usual cell went through the general checks between its tags, which keep the bytes
  // they passed (with the vector scans on, which compare them). Until then, as in a compact sheet,
  // looking for bytes met first would cost each cell two looks at an empty record: the parse of
  // the real-length names took 4 % longer so.
  bool bytes_met() const { return bytes_met_; }

  [[noreturn]] void fail_at(const std::string& where, const std::string& problem) const;

  void start(std::uint32_t row) {
    clear(row);
    const auto written =
        std::to_chars(row_digits_.data(), row_digits_.data() + row_digits_.size(), std::uint64_t{row} + 1);
    row_digits_size_ = static_cast<std::size_t>(written.ptr - row_digits_.data());
    keep_reference_end();
  }
  // The same, for a row whose number the row's tag writes as `digits`, the way its cells'
  // references write it (no leading zero, at most seven, and eight bytes readable from their
  // first, as the tag goes on after them): they are copied, not written again, a word at once,
  // where a copy of their own length was a call to memmove at every row.
  void start(std::uint32_t row, std::string_view digits) {
    clear(row);
    std::memcpy(row_digits_.data(), digits.data(), row_digits_.size());
    row_digits_size_ = digits.size();
    keep_reference_end();
  }

  // Places the cell just started, with its r and t attributes when it has them.
  std::uint32_t begin_cell(const std::string_view* r, const std::string_view* t, CellType& type) {
    settle();
    std::uint32_t column = next_column_;
    if (r) {
      const auto quick = QuickColumn(*r, std::string_view(row_digits_.data(), row_digits_size_));
      column = quick ? *quick : checked_column(*r);
    } else if (column >= kSheetColumns) {
      fail_at("row " + std::to_string(row_ + 1), "more than 16384 cells in the row");
    }
    if (t && !ParseCellType(*t, type)) {
      fail_at("cell " + CellName(row_, column), "unknown cell type '" + std::string(*t) + "'");
    }
    next_column_ = column + 1;
    width_ = std::max<std::size_t>(width_, column + 1);
    // The cells this one passes over, and it, are empty until stored.
    const std::size_t reached = std::min<std::size_t>(column + 1, limit_);
    if (reached > fresh_) {
      std::fill(cells_ + fresh_, cells_ + reached, CellView{});
      fresh_ = reached;
    }
    return column;
  }

  // The cell at `p` read whole, when it has the shape writers give nearly every cell of a salaries
  // sheet: the reference of the column after the last cell (one letter, then this row's number),
  // an optional style, t="s" or no type, and a value of digits (an index into the shared strings)
  // or a plain decimal, with white space only between the elements. Such a cell is read, checked
  // and stored as ReadFastCell, begin_cell and store would, without searching for the ends of
  // its attribute values, which are known; the return is the end of the cell. Anything else,
  // also a cell cut off by `stop` or one that would fail a check, gives nullptr and is left to
  // them untouched.
  // `kBytesMetFirst`: whether the bytes met between a cell's tags in the cell above are tried
  // first (bytes_met()), or only the compact shapes and then the general checks, which learn them.
  template <bool kBytesMetFirst>
  [[gnu::always_inline]] const char* read_usual_cell(const char* p, const char* stop) {
    constexpr std::string_view kOpen = "<c r=\"";
    constexpr std::string_view kStyle = " s=\"";
    constexpr std::string_view kShared = " t=\"s\">";
    constexpr std::string_view kValueEnd = "</v>";
    constexpr std::string_view kPlainValue = "><v>";
    constexpr std::string_view kSharedValue = " t=\"s\"><v>";
    constexpr std::string_view kCompactEnd = "</v></c>";
    constexpr std::size_t kMaxStyleDigits = 5;
    // The longest shared-string index taken here: 10^9 is beyond any table (kMaxSharedStrings).
    constexpr std::size_t kMaxIndexDigits = 9;
    // "<c r=", the quoted reference, and the shortest rest of a cell: ">" "<v>" one byte "</v></c>".
    constexpr std::size_t kShortestCell = kOpen.size() + 2 + 13;
    // The bytes a cell's head is compared with (bytes_met(): the vector scans are on) lie after its
    // reference: the room for both is checked here, once, and a cell too near the end of what is
    // buffered goes the general way. The row's digits are at most seven; the quote makes eight.
    constexpr std::size_t kRoomForHead = kOpen.size() + 1 + sizeof(reference_end_) + sizeof(CellBytes::bytes);
    static_assert(kRoomForHead >= kShortestCell + sizeof(reference_end_));
    const std::uint32_t column = next_column_;
    if (column >= usual_columns_) return nullptr;
    const std::size_t digits = row_digits_size_;
    if (stop - p < static_cast<std::ptrdiff_t>(kBytesMetFirst ? kRoomForHead : kShortestCell + digits)) return nullptr;
    if (std::string_view(p, kOpen.size()) != kOpen || p[kOpen.size()] != static_cast<char>('A' + column)) {
      return nullptr;
    }
    p += kOpen.size() + 1;
    if (WordDigitsUsed()) {
      // The row's digits and the quote after them, all in one comparison: eight bytes are there.
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      if (((word ^ reference_end_) & reference_end_mask_) != 0) return nullptr;
      p += digits + 1;
    } else {
      for (std::size_t i = 0; i < digits; ++i) {
        if (p[i] != row_digits_[i]) return nullptr;
      }
      p += digits;
      if (*p++ != '"') return nullptr;
    }
    bool shared = false;
    const char* text = nullptr;
    // The bytes that lay here in this column's last cell read this way, once any were met: an
    // indented sheet, or one with a style on every cell, repeats them row after row. Then the two
    // shapes of a compact sheet's cells, each told by one comparison (ten bytes are there): no
    // style, and the value straight after the tag.
    if (CellHead& head = heads_[column]; kBytesMetFirst && SameBytesAsBeforeWithin(p, head.met)) {
      shared = head.shared;
      text = p + head.met.length;
    } else if (std::memcmp(p, kPlainValue.data(), kPlainValue.size()) == 0) {
      text = p + kPlainValue.size();
    } else if (std::memcmp(p, kSharedValue.data(), kSharedValue.size()) == 0) {
      shared = true;
      text = p + kSharedValue.size();
    } else {
      const char* after_reference = p;
      if (std::string_view(p, kStyle.size()) == kStyle) {
        p += kStyle.size();
        const char* style = p;
        while (p < stop && p - style < static_cast<std::ptrdiff_t>(kMaxStyleDigits) &&
               static_cast<unsigned char>(*p - '0') < 10) {
          ++p;
        }
        if (p == style || stop - p < 16 || *p++ != '"') return nullptr;
      }
      if (*p == '>') {
        ++p;
      } else if (std::string_view(p, kShared.size()) == kShared) {
        shared = true;
        p += kShared.size();
      } else {
        return nullptr;
      }
      p = SkipSpaceAsBefore(p, stop, space_.before_value);
      if (stop - p < 4 || p[0] != '<' || p[1] != 'v' || p[2] != '>') return nullptr;
      text = p + 3;
      RememberBytes(after_reference, text, stop, head.met);
      head.shared = shared;
      bytes_met_ = bytes_met_looked_for_;
    }
    CellView cell;
    if (shared) {
      std::uint32_t index = 0;
      p = text;
      if (WordDigitsUsed() && stop - p >= static_cast<std::ptrdiff_t>(kWordDigits)) {
        // A ninth digit stops the word short of the '<': such an index goes the general way.
        const DigitRun run = LeadingDigits(p);
        index = static_cast<std::uint32_t>(run.value);
        p += run.count;
      } else {
        while (p < stop && p - text < static_cast<std::ptrdiff_t>(kMaxIndexDigits) &&
               static_cast<unsigned char>(*p - '0') < 10) {
          index = index * 10 + static_cast<std::uint32_t>(*p++ - '0');
        }
      }
      if (p == text || p >= stop || *p != '<' || index >= strings_size_) return nullptr;
      cell.text = texts_.at(index);
      cell.shared_string = index;
    } else {
      // Whatever follows the number other than "</v>" fails the check of the value's end below.
      p = ReadQuickNumber(text, stop, cell.number);
      if (!p) return nullptr;
      cell.is_number = true;
    }
    if (kBytesMetFirst && stop - p >= static_cast<std::ptrdiff_t>(sizeof(tail_.bytes)) &&
        SameBytesAsBeforeWithin(p, tail_)) {
      p += tail_.length - 1;
    } else if (stop - p >= static_cast<std::ptrdiff_t>(kCompactEnd.size()) &&
               std::memcmp(p, kCompactEnd.data(), kCompactEnd.size()) == 0) {
      p += kCompactEnd.size() - 1;
    } else {
      const char* after_value = p;
      if (stop - p < static_cast<std::ptrdiff_t>(kValueEnd.size()) ||
          std::string_view(p, kValueEnd.size()) != kValueEnd) {
        return nullptr;
      }
      p = SkipSpaceAsBefore(p + kValueEnd.size(), stop, space_.after_value);
      if (stop - p < 3 || p[0] != '<' || p[1] != '/' || p[2] != 'c') return nullptr;
      p = SkipSpace(p + 3, stop);
      if (p >= stop || *p != '>') return nullptr;
      RememberBytes(after_value, p + 1, stop, tail_);
      bytes_met_ = bytes_met_looked_for_;
    }
    // Field by field: GCC copies the whole struct with a `rep movs`, slow for 40 bytes.
    CellView& stored = cells_[column];
    stored.is_number = cell.is_number;
    stored.number = cell.number;
    stored.text = cell.text;
    stored.shared_string = cell.shared_string;
    next_column_ = column + 1;
    if (!in_order_) {
      width_ = std::max<std::size_t>(width_, column + 1);
      used_ = std::max<std::size_t>(used_, column + 1);
      fresh_ = std::max<std::size_t>(fresh_, column + 1);
    }
    return p + 1;
  }
  // The same, the way chosen at this cell; ReadUsualRow chooses it once a row.
  const char* read_usual_cell(const char* p, const char* stop) {
    return bytes_met_ ? read_usual_cell<true>(p, stop) : read_usual_cell<false>(p, stop);
  }

  // Puts the cell's value into its column; the text is valid only during this call. A value
  // that is empty (or only white space, where white space does not count) leaves the cell empty.
  // A value refused leaves it empty too (begin_cell emptied it): the workers reading ahead go
  // on with the same builder after a row that failed.
  void store(std::uint32_t column, CellType type, std::string_view value) {
    CellView& cell = cells_[column];
    cell = CellView{};
    bool stored = false;
    switch (type) {
      case CellType::Number: stored = StoreNumber(cell, column, value); break;
      case CellType::Shared: stored = StoreShared(cell, column, value); break;
      case CellType::Boolean: stored = StoreBoolean(cell, column, value); break;
      case CellType::Date: stored = StoreDate(cell, column, value); break;
      case CellType::String: stored = StoreEscapedText(column, value); break;
      // An inline string's text is read and unescaped before it comes here; an error's is a
      // code such as "#N/A".
      case CellType::Inline:
      case CellType::Error: stored = StoreText(column, value); break;
    }
    if (stored) used_ = std::max<std::size_t>(used_, column + 1);
  }

  // The row's cells, texts in place; valid until the next start().
  std::span<const CellView> finish() {
    for (const ArenaText& t : arena_texts_) cells_[t.cell].text = std::string_view(arena_).substr(t.offset, t.length);
    return std::span<const CellView>(cells_, in_order_ ? next_column_ : used_);
  }

 private:
  void clear(std::uint32_t row) {
    // Not the cells: begin_cell empties those a row passes over, and the usual cells write theirs
    // whole, so emptying the ones the last row used was work the next row did again.
    in_order_ = true;
    used_ = 0;
    fresh_ = 0;
    width_ = 0;
    next_column_ = 0;
    arena_.clear();
    arena_texts_.clear();
    row_ = row;
  }

  // The end of a reference in this row, its digits and the closing quote, as the first bytes of
  // a little-endian word, and the mask of those bytes.
  void keep_reference_end() {
    // The bytes past the quote are masked off.
    std::array<char, sizeof(std::uint64_t)> bytes{};
    std::memcpy(bytes.data(), row_digits_.data(), bytes.size());
    bytes[row_digits_size_] = '"';
    std::memcpy(&reference_end_, bytes.data(), bytes.size());
    const std::size_t used = row_digits_size_ + 1;
    reference_end_mask_ = used >= bytes.size() ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * used)) - 1;
  }

  std::uint32_t checked_column(std::string_view reference) const;

  bool StoreNumber(CellView& cell, std::uint32_t column, std::string_view value) const {
    const std::string_view text = Trim(value);
    if (text.empty()) return false;
    cell.number = parse_number(text, column);
    cell.is_number = true;
    return true;
  }

  bool StoreBoolean(CellView& cell, std::uint32_t column, std::string_view value) const {
    const std::string_view text = Trim(value);
    if (text.empty()) return false;
    if (text == "1" || text == "true") {
      cell.number = 1;
    } else if (text == "0" || text == "false") {
      cell.number = 0;
    } else {
      fail_at("cell " + CellName(row_, column), "bad boolean '" + std::string(text) + "'");
    }
    cell.is_number = true;
    return true;
  }

  bool StoreShared(CellView& cell, std::uint32_t column, std::string_view value) const {
    const std::string_view text = Trim(value);
    if (text.empty()) return false;
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc::result_out_of_range ||
        (error == std::errc() && end == text.data() + text.size() && index >= strings_size_)) {
      fail_at("cell " + CellName(row_, column), "shared-string index " + std::string(text) +
                                                    " is out of range (the table has " + std::to_string(strings_size_) +
                                                    ")");
    }
    if (error != std::errc() || end != text.data() + text.size()) {
      fail_at("cell " + CellName(row_, column), "bad shared-string index '" + std::string(text) + "'");
    }
    cell.text = texts_.at(index);
    cell.shared_string = static_cast<std::uint32_t>(index);
    return true;
  }

  // A date cell holds ISO 8601 text; the cell is the day's serial number, as a number cell
  // formatted as a date holds it.
  bool StoreDate(CellView& cell, std::uint32_t column, std::string_view value) const;

  bool StoreText(std::uint32_t column, std::string_view value) {
    if (value.empty()) return false;
    arena_texts_.push_back(ArenaText{column, arena_.size(), value.size()});
    arena_.append(value);
    return true;
  }

  // A formula's text result is the same escaped string type as a shared string's <t>: Excel
  // writes a carriage return there as _x000D_.
  bool StoreEscapedText(std::uint32_t column, std::string_view value);

  // Precondition: `text` is trimmed of XML white space, as every cell's value is.
  double parse_number(std::string_view text, std::uint32_t column) const {
    double number = 0;
    if (QuickNumber(text, number)) return number;
    const std::optional<double> parsed = ParseDecimal(text, kCellNumber);
    if (!parsed) fail_at("cell " + CellName(row_, column), "bad number '" + std::string(text) + "'");
    return *parsed;
  }

  // The table of shared strings as plain pointers and its size: it stays unchanged while rows are
  // read, and the usual cells look it up thousands of times a block.
  const SharedStrings::Texts texts_;
  const std::size_t strings_size_;
  const DateSystem dates_;
  const std::size_t limit_;
  // The columns read_usual_cell takes: those of kUsualColumns within the limit, or none.
  const std::uint32_t usual_columns_;
  const std::filesystem::path& file_;
  const std::string& part_;
  std::vector<CellView> own_cells_;
  CellView* cells_ = own_cells_.data();
  std::size_t used_ = 0;
  // The row's cells from the first that are written or emptied already; used_ is never past it.
  std::size_t fresh_ = 0;
  std::size_t width_ = 0;
  // While every cell of the row has been a usual one read whole, each in the column after the
  // one before, the cells used, written and counted for the width are all next_column_: kept
  // there alone, three maxima fewer a cell, and settled once a cell comes another way.
  bool in_order_ = true;
  void settle() {
    if (!in_order_) return;
    used_ = width_ = fresh_ = next_column_;
    in_order_ = false;
  }
  std::uint32_t row_ = 0;
  // The row's number as written in its cells' references; seven digits reach row 1048576.
  std::array<char, 8> row_digits_{};
  std::size_t row_digits_size_ = 0;
  std::uint64_t reference_end_ = 0;
  std::uint64_t reference_end_mask_ = 0;
  std::uint32_t next_column_ = 0;
  std::string arena_;
  std::vector<ArenaText> arena_texts_;
  SpaceRuns space_;
  // What lay between a usual cell's reference and its value, column by column, and between the
  // value and the cell's end.
  using CellBytes = BytesMet<2 * kVectorBytes>;
  struct CellHead {
    CellBytes met;
    bool shared = false;
  };
  std::array<CellHead, kUsualColumns> heads_{};
  CellBytes tail_;
  bool bytes_met_ = false;
  // Only with the vector scans on: the comparisons are vector steps. Off, the fuzz target compares
  // the cells read one byte at a time with the general way.
  const bool bytes_met_looked_for_ = vector_scan_bytes == kVectorBytes;
};

}  // namespace parvane::detail
