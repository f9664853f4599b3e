// SPDX-License-Identifier: MIT
#include "workbook/worksheet_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How far ahead the fast path reads for one element before it leaves it to the tokenizer: a
// cell of a number or a shared string is under 200 bytes even pretty-printed, and 4 KiB also
// covers short texts and the start tag of any real row; longer ones take the general way.
constexpr std::size_t kFastLookahead = 4096;
// Attributes a tag read the fast way may carry (a cell has at most r, s, t, cm, vm, ph; a row
// about eight); a tag with more takes the general way.
constexpr std::size_t kFastAttributes = 16;
// "</" and '>' around an end tag's name.
constexpr std::size_t kEndTagMarks = 3;

// How a fast read of one element went: read whole; cut off by the end of what is buffered (more
// may complete it); or a shape it leaves to the tokenizer, which also names any error.
enum class Fast { Done, NeedMore, Unknown };

[[gnu::always_inline]] inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The byte searches below look 16 bytes at a time where SSE2 is there (every x86-64): runs
// here are short and of varying length, and a byte loop pays a mispredicted branch at each end.
#if defined(__SSE2__)
constexpr std::ptrdiff_t kVectorBytes = 16;

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
inline unsigned Mask(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
#endif

[[gnu::always_inline]] inline const char* SkipSpace(const char* p, const char* stop) {
  if (p < stop && !IsSpace(*p)) return p;
#if defined(__SSE2__)
  constexpr unsigned kAll = 0xFFFF;
  while (stop - p >= kVectorBytes) {
    const __m128i b = Load(p);
    const __m128i space = _mm_or_si128(_mm_or_si128(Equal(b, ' '), Equal(b, '\n')), _mm_or_si128(Equal(b, '\t'), Equal(b, '\r')));
    const unsigned other = ~Mask(space) & kAll;
    if (other != 0) return p + __builtin_ctz(other);
    p += kVectorBytes;
  }
#endif
  while (p < stop && IsSpace(*p)) ++p;
  return p;
}

// The first of the three bytes a, b, c from p on, or `stop`.
[[gnu::always_inline]] inline const char* FindFirstOf(const char* p, const char* stop, char a, char b, char c) {
#if defined(__SSE2__)
  while (stop - p >= kVectorBytes) {
    const __m128i bytes = Load(p);
    const unsigned hits = Mask(_mm_or_si128(_mm_or_si128(Equal(bytes, a), Equal(bytes, b)), Equal(bytes, c)));
    if (hits != 0) return p + __builtin_ctz(hits);
    p += kVectorBytes;
  }
#endif
  while (p < stop && *p != a && *p != b && *p != c) ++p;
  return p;
}
[[gnu::always_inline]] inline bool IsNameStart(char c) { return kXmlNameStart[static_cast<unsigned char>(c)]; }
[[gnu::always_inline]] inline bool IsNameChar(char c) { return kXmlNameChar[static_cast<unsigned char>(c)]; }
// Attribute names are a letter or two; a byte loop beats a call to memcmp for them.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The attributes of a start tag read the fast way: only the two the reader looks at. Set by
// the reading functions themselves, so the hot path never clears a whole struct.
struct FastTag {
  const std::string_view* r;
  const std::string_view* t;
  std::string_view r_value;
  std::string_view t_value;
  bool empty;  // written <c .../>
};

// Reads a start tag on from just past its name to just past its '>' or "/>", accepting only
// what the tokenizer accepts with the same meaning: values with entities, and anything it would
// refuse, are left to it.
[[gnu::always_inline]] inline Fast ReadTagRest(const char*& at, const char* stop, FastTag& tag) {
  tag.r = nullptr;
  tag.t = nullptr;
  tag.empty = false;
  // Left uninitialised on purpose: only the first `count` are read, and clearing them per
  // tag cost more than the whole rest of it.
  const char* seen[kFastAttributes];
  std::size_t seen_size[kFastAttributes];
  std::size_t count = 0;
  const char* p = at;
  for (;;) {
    const char* before = p;
    p = SkipSpace(p, stop);
    if (p >= stop) return Fast::NeedMore;
    if (*p == '>') {
      at = p + 1;
      return Fast::Done;
    }
    if (*p == '/') {
      if (p + 1 >= stop) return Fast::NeedMore;
      if (p[1] != '>') return Fast::Unknown;
      at = p + 2;
      tag.empty = true;
      return Fast::Done;
    }
    if (p == before || count == kFastAttributes || !IsNameStart(*p)) return Fast::Unknown;
    const char* name = p;
    ++p;
    while (p < stop && IsNameChar(*p)) ++p;
    const std::size_t name_size = static_cast<std::size_t>(p - name);
    p = SkipSpace(p, stop);
    if (p >= stop) return Fast::NeedMore;
    if (*p != '=') return Fast::Unknown;
    p = SkipSpace(p + 1, stop);
    if (p >= stop) return Fast::NeedMore;
    const char quote = *p;
    if (quote != '"' && quote != '\'') return Fast::Unknown;
    const char* value = ++p;
    p = FindFirstOf(p, stop, quote, '<', '&');
    if (p >= stop) return Fast::NeedMore;
    if (*p != quote) return Fast::Unknown;
    const std::string_view text(value, static_cast<std::size_t>(p - value));
    ++p;
    for (std::size_t i = 0; i < count; ++i) {
      if (SameName(std::string_view(seen[i], seen_size[i]), std::string_view(name, name_size))) return Fast::Unknown;
    }
    seen[count] = name;
    seen_size[count] = name_size;
    ++count;
    if (name_size == 1 && name[0] == 'r') {
      tag.r_value = text;
      tag.r = &tag.r_value;
    } else if (name_size == 1 && name[0] == 't') {
      tag.t_value = text;
      tag.t = &tag.t_value;
    }
  }
}

// `view` starts with '<' and the element name `name` followed by what may end a name there.
[[gnu::always_inline]] inline bool StartsElement(std::string_view view, std::string_view name) {
  if (view.size() < name.size() + 2 || view[0] != '<') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (view[i + 1] != name[i]) return false;
  }
  const char after = view[name.size() + 1];
  return IsSpace(after) || after == '>' || after == '/';
}

// A row's start tag: <row r="7" spans="1:7" ...> or <row .../>.
Fast ReadFastRowStart(std::string_view view, FastTag& tag, std::size_t& bytes) {
  constexpr std::string_view kRow = "row";
  if (view.size() < kRow.size() + 2) return Fast::NeedMore;
  if (!StartsElement(view, kRow)) return Fast::Unknown;
  const char* p = view.data() + kRow.size() + 1;
  const Fast result = ReadTagRest(p, view.data() + view.size(), tag);
  bytes = static_cast<std::size_t>(p - view.data());
  return result;
}

struct FastCell {
  FastTag tag;
  const std::string_view* value;
  std::string_view value_text;
  std::size_t bytes;
};

// The common cells, with any white space between their elements: <c .../>, <c ...></c> and
// <c ...><v>text</v></c> where the text has no entity and no carriage return.
[[gnu::always_inline]] inline Fast ReadFastCell(std::string_view view, FastCell& cell) {
  cell.value = nullptr;
  if (view.size() < 3) return Fast::NeedMore;
  if (!StartsElement(view, "c")) return Fast::Unknown;
  const char* begin = view.data();
  const char* stop = begin + view.size();
  const char* p = begin + 2;
  if (const Fast result = ReadTagRest(p, stop, cell.tag); result != Fast::Done) return result;
  if (!cell.tag.empty) {
    constexpr std::size_t kTagBytes = 4;  // "</c>", and at least what "<v>" needs to be told apart
    p = SkipSpace(p, stop);
    if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
    if (p[0] == '<' && p[1] == 'v' && p[2] == '>') {
      const char* text = p + 3;
      p = text;
      p = FindFirstOf(p, stop, '<', '&', '\r');
      if (p >= stop) return Fast::NeedMore;
      if (*p != '<') return Fast::Unknown;
      cell.value_text = std::string_view(text, static_cast<std::size_t>(p - text));
      cell.value = &cell.value_text;
      if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
      if (p[1] != '/' || p[2] != 'v' || p[3] != '>') return Fast::Unknown;
      p = SkipSpace(p + kTagBytes, stop);
      if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
    }
    if (p[0] != '<' || p[1] != '/' || p[2] != 'c') return Fast::Unknown;
    p = SkipSpace(p + 3, stop);
    if (p >= stop) return Fast::NeedMore;
    if (*p != '>') return Fast::Unknown;
    ++p;
  }
  cell.bytes = static_cast<std::size_t>(p - begin);
  return Fast::Done;
}

// The end tag of the open element `name`, allowing white space before its '>'.
Fast ReadFastEndTag(std::string_view view, std::string_view name, std::size_t& bytes) {
  if (view.size() < name.size() + kEndTagMarks) return Fast::NeedMore;
  if (view[0] != '<' || view[1] != '/') return Fast::Unknown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (view[i + 2] != name[i]) return Fast::Unknown;
  }
  const char* stop = view.data() + view.size();
  const char* p = SkipSpace(view.data() + 2 + name.size(), stop);
  if (p >= stop) return Fast::NeedMore;
  if (*p != '>') return Fast::Unknown;
  bytes = static_cast<std::size_t>(p + 1 - view.data());
  return Fast::Done;
}

// Whether one division of exact doubles is rounded once, as IEEE arithmetic in double width does.
constexpr bool kExactDoubleDivision = std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0;
// Integers up to 2^53 are exact doubles; so are the powers of ten up to 1e22.
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
constexpr std::size_t kMaxExactPowerOfTen = 22;
// Digits that always fit the 64-bit mantissa being gathered (10^19 - 1 < 2^64).
constexpr std::size_t kMaxGatheredDigits = 19;
constexpr std::array<double, kMaxExactPowerOfTen + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimals writers mostly save ("-123", "118817.07"), when the mantissa and the power
// of ten are both exact doubles: one correctly rounded division then gives the same double as
// std::from_chars, at a fraction of its cost. Anything else (exponents, long mantissas) is false.
bool QuickNumber(std::string_view text, double& number) {
  if constexpr (!kExactDoubleDivision) return false;
  const char* p = text.data();
  const char* stop = p + text.size();
  const bool negative = p < stop && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const char* whole = p;
  while (p < stop && static_cast<unsigned char>(*p - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  const std::size_t whole_digits = static_cast<std::size_t>(p - whole);
  if (whole_digits == 0) return false;
  std::size_t fraction_digits = 0;
  if (p < stop && *p == '.') {
    const char* fraction = ++p;
    while (p < stop && static_cast<unsigned char>(*p - '0') < 10) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    fraction_digits = static_cast<std::size_t>(p - fraction);
    if (fraction_digits == 0) return false;
  }
  if (p != stop || whole_digits + fraction_digits > kMaxGatheredDigits || mantissa > kMaxExactMantissa ||
      fraction_digits > kMaxExactPowerOfTen) {
    return false;
  }
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
  number = negative ? -value : value;
  return true;
}

// A text that lives in a row's own arena, placed into its CellView once the row is complete.
struct ArenaText {
  std::size_t cell;  // the column in a RowBuilder, the index into its cells in a Block
  std::size_t offset;
  std::size_t length;
};

// The cells of one row as they are read: places, types and values checked, texts kept in an
// arena. The scan and the workers reading ahead both use it, so both check alike.
class RowBuilder {
 public:
  RowBuilder(const SharedStrings& strings, std::size_t limit, const std::filesystem::path& file,
             const std::string& part)
      : strings_(strings), limit_(limit), file_(file), part_(part), cells_(limit) {}

  std::size_t limit() const { return limit_; }
  std::uint32_t row() const { return row_; }
  std::size_t width() const { return width_; }
  const std::string& arena() const { return arena_; }
  const std::vector<ArenaText>& arena_texts() const { return arena_texts_; }

  [[noreturn]] void fail_at(const std::string& where, const std::string& problem) const {
    throw ReadError(file_, part_ + ", " + where, problem);
  }

  void start(std::uint32_t row) {
    std::fill(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(used_), CellView{});
    used_ = 0;
    width_ = 0;
    next_column_ = 0;
    arena_.clear();
    arena_texts_.clear();
    row_ = row;
    const auto written = std::to_chars(row_digits_.data(), row_digits_.data() + row_digits_.size(), std::uint64_t{row} + 1);
    row_digits_size_ = static_cast<std::size_t>(written.ptr - row_digits_.data());
  }

  // Places the cell just started, with its r and t attributes when it has them.
  std::uint32_t begin_cell(const std::string_view* r, const std::string_view* t, CellType& type) {
    std::uint32_t column = next_column_;
    if (r) {
      const auto quick = QuickColumn(*r, std::string_view(row_digits_.data(), row_digits_size_));
      column = quick ? *quick : checked_column(*r);
    } else if (column >= kSheetColumns) {
      fail_at("row " + std::to_string(row_ + 1), "more than 16384 cells in the row");
    }
    if (t && !ParseCellType(*t, type)) {
      fail_at("cell " + cell_name(row_, column), "unknown cell type '" + std::string(*t) + "'");
    }
    next_column_ = column + 1;
    width_ = std::max<std::size_t>(width_, column + 1);
    return column;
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

  // The row's cells, texts in place; valid until the next start().
  std::span<const CellView> finish() {
    for (const ArenaText& t : arena_texts_) cells_[t.cell].text = std::string_view(arena_).substr(t.offset, t.length);
    return std::span<const CellView>(cells_.data(), used_);
  }

 private:
  std::string cell_name(std::uint32_t row, std::uint32_t column) const {
    return ColumnName(column) + std::to_string(std::uint64_t{row} + 1);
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

  double parse_number(std::string_view text, std::uint32_t column) const {
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    double number = 0;
    if (QuickNumber(digits, number)) return number;
    const bool starts_well = !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.front())) ||
                                                 digits.front() == '-' || digits.front() == '.');
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::general);
    if (!starts_well || error != std::errc() || end != digits.data() + digits.size()) {
      fail_at("cell " + cell_name(row_, column), "bad number '" + std::string(text) + "'");
    }
    return number;
  }

  const SharedStrings& strings_;
  const std::size_t limit_;
  const std::filesystem::path& file_;
  const std::string& part_;
  std::vector<CellView> cells_;
  std::size_t used_ = 0;
  std::size_t width_ = 0;
  std::uint32_t row_ = 0;
  // The row's number as written in its cells' references; seven digits reach row 1048576.
  std::array<char, 8> row_digits_{};
  std::size_t row_digits_size_ = 0;
  std::uint32_t next_column_ = 0;
  std::string arena_;
  std::vector<ArenaText> arena_texts_;
};

// A row a worker read ahead: where it lies in the part, and its cells in its block.
struct AheadRow {
  std::uint64_t start;  // offset of its '<' in the part
  std::uint64_t end;    // just past its end tag
  bool after_space;     // only white space lies between the row before it in the block and it
  std::uint32_t index;
  std::size_t width;
  std::size_t first_cell;
  std::size_t cell_count;
};

// A stretch of the part, with a copy of the start of the next one after it so that a row begun
// in this block can be read to its end, and the rows a worker read ahead in it.
struct Block {
  std::uint64_t start = 0;
  std::size_t own = 0;   // bytes of this block proper
  std::size_t size = 0;  // with the copied overlap after them
  std::unique_ptr<char[]> data;
  std::vector<AheadRow> rows;
  std::vector<CellView> cells;
  std::string arena;
  std::vector<ArenaText> texts;
  std::size_t next_row = 0;  // the first row the scan has not passed
  bool done = false;  // under ReadAhead::mutex_
};

// The first "<row" that starts an element at or after p, or `stop`.
const char* FindRowStart(const char* p, const char* own_end, const char* stop) {
  constexpr std::string_view kRow = "<row";
  while (p < own_end) {
    const void* hit = std::memchr(p, '<', static_cast<std::size_t>(own_end - p));
    if (!hit) return stop;
    p = static_cast<const char*>(hit);
    const std::string_view view(p, static_cast<std::size_t>(stop - p));
    if (view.size() > kRow.size() && StartsElement(view, "row")) return p;
    ++p;
  }
  return stop;
}

// Reads the row at p the fast way, as the scan would; nullptr when it is not a row of the
// common shape or fails a check (the scan then reads it itself and names the problem).
const char* ReadRowAhead(const char* p, const char* stop, bool after_space, RowBuilder& builder, Block& block) {
  FastTag tag;
  std::size_t bytes = 0;
  if (ReadFastRowStart(std::string_view(p, static_cast<std::size_t>(stop - p)), tag, bytes) != Fast::Done || !tag.r) {
    return nullptr;
  }
  const auto number = ParseRowNumber(*tag.r);
  if (!number || *number == 0 || *number > kSheetRows) return nullptr;
  builder.start(static_cast<std::uint32_t>(*number - 1));
  const char* q = p + bytes;
  if (!tag.empty) {
    for (;;) {
      q = SkipSpace(q, stop);
      const std::string_view view(q, static_cast<std::size_t>(stop - q));
      FastCell cell;
      const Fast result = ReadFastCell(view, cell);
      if (result == Fast::NeedMore) return nullptr;
      if (result == Fast::Done) {
        CellType type = CellType::Number;
        const std::uint32_t column = builder.begin_cell(cell.tag.r, cell.tag.t, type);
        if (cell.value && column < builder.limit()) builder.store(column, type, *cell.value);
        q += cell.bytes;
        continue;
      }
      std::size_t end_bytes = 0;
      if (ReadFastEndTag(view, "row", end_bytes) != Fast::Done) return nullptr;
      q += end_bytes;
      break;
    }
  }
  const std::span<const CellView> cells = builder.finish();
  const std::size_t first = block.cells.size();
  block.cells.insert(block.cells.end(), cells.begin(), cells.end());
  for (const ArenaText& t : builder.arena_texts()) block.texts.push_back(ArenaText{first + t.cell, block.arena.size() + t.offset, t.length});
  block.arena.append(builder.arena());
  block.rows.push_back(AheadRow{block.start + static_cast<std::uint64_t>(p - block.data.get()),
                                block.start + static_cast<std::uint64_t>(q - block.data.get()), after_space,
                                builder.row(), builder.width(), first, cells.size()});
  return q;
}

// Reads ahead every row of the common shape that starts in the block.
void ReadBlockAhead(Block& block, RowBuilder& builder) {
  const char* base = block.data.get();
  const char* own_end = base + block.own;
  const char* stop = base + block.size;
  const char* p = FindRowStart(base, own_end, stop);
  const char* last_end = nullptr;
  while (p < own_end) {
    const char* end = nullptr;
    try {
      end = ReadRowAhead(p, stop, last_end && SkipSpace(last_end, stop) == p, builder, block);
    } catch (const FileError&) {
      end = nullptr;
    }
    last_end = end;
    p = FindRowStart(end ? SkipSpace(end, stop) : p + 1, own_end, stop);
  }
  for (const ArenaText& t : block.texts) block.cells[t.cell].text = std::string_view(block.arena).substr(t.offset, t.length);
}

// What read() hands the scan at once: the scan mostly skips rows read ahead, and bytes it
// skips unread are never copied.
constexpr std::size_t kScanReadBytes = 64 * 1024;

// Feeds the scan the part as it comes while workers read its rows ahead, block by block. The
// scan still goes through the part in order and takes a row read ahead only where it stands
// exactly at that row's start between rows, so anything the workers misjudge (a row inside a
// comment, say) is simply never used.
class ReadAhead final : public ByteSource {
 public:
  ReadAhead(ByteSource& source, const SharedStrings& strings, std::size_t limit, const std::filesystem::path& file,
            const std::string& part, const ScanThreads& threads)
      : source_(source), block_bytes_(std::max<std::size_t>(threads.block_bytes, 1)),
        overlap_bytes_(std::max<std::size_t>(threads.overlap_bytes, 1)), window_(4 * threads.workers + 2) {
    for (std::size_t i = 0; i < threads.workers; ++i) {
      builders_.push_back(std::make_unique<RowBuilder>(strings, limit, file, part));
    }
    for (std::size_t i = 0; i < threads.workers; ++i) workers_.emplace_back([this, i] { work(*builders_[i]); });
    loader_ = std::thread([this] { load(); });
  }

  ~ReadAhead() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    loader_.join();
    for (std::thread& worker : workers_) worker.join();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t read(char* out, std::size_t capacity) override {
    Block* block = reading();
    if (!block) return 0;
    const std::size_t n = std::min({capacity, kScanReadBytes, block->own - read_offset_});
    std::memcpy(out, block->data.get() + read_offset_, n);
    advance(n);
    return n;
  }

  bool skip(std::uint64_t n) override {
    while (n > 0) {
      Block* block = reading();
      if (!block) return false;
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, block->own - read_offset_));
      advance(step);
      n -= step;
    }
    return true;
  }

  // The row read ahead that starts exactly at `offset` (the scan's place between rows), or
  // nullptr; with the block that holds its cells.
  const AheadRow* row_at(std::uint64_t offset, Block*& holder) {
    std::unique_lock lock(mutex_);
    release_before(offset, lock);
    Block* block = nullptr;
    for (const std::unique_ptr<Block>& b : blocks_) {
      if (offset < b->start) break;
      if (offset < b->start + b->own) {
        block = b.get();
        break;
      }
    }
    if (!block) return nullptr;
    changed_.wait(lock, [block] { return block->done; });
    lock.unlock();
    while (block->next_row < block->rows.size() && block->rows[block->next_row].start < offset) ++block->next_row;
    if (block->next_row == block->rows.size() || block->rows[block->next_row].start != offset) return nullptr;
    holder = block;
    return &block->rows[block->next_row];
  }

 private:
  // The block read() is in, once loaded; nullptr at the end. Rethrows a failure of the source
  // where it happened.
  Block* reading() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return read_block_ < blocks_.size() || ended_; });
    if (read_block_ < blocks_.size()) return blocks_[read_block_].get();
    if (failure_) std::rethrow_exception(failure_);
    return nullptr;
  }

  void advance(std::size_t n) {
    read_offset_ += n;
    read_total_ += n;
    std::unique_lock lock(mutex_);
    if (read_offset_ == blocks_[read_block_]->own) {
      ++read_block_;
      read_offset_ = 0;
      // The scan stands at most one buffer behind what it read.
      if (read_total_ > kMaxXmlTokenBytes) release_before(read_total_ - kMaxXmlTokenBytes, lock);
      changed_.notify_all();
    }
  }

  // Drops blocks that end before `offset` and read() is past; one still being read ahead is
  // waited for.
  void release_before(std::uint64_t offset, std::unique_lock<std::mutex>& lock) {
    while (read_block_ > 0 && blocks_.front()->start + blocks_.front()->own <= offset) {
      Block* front = blocks_.front().get();
      changed_.wait(lock, [front] { return front->done; });
      spare_.push_back(std::move(blocks_.front()));
      blocks_.pop_front();
      --read_block_;
      changed_.notify_all();
    }
  }

  // The loader's thread: reads the part block by block a window ahead of read(); each block
  // goes to the workers once the start of the next is copied after it.
  void load() {
    Block* before = nullptr;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || blocks_.size() - read_block_ < window_; });
        if (stop_) return;
      }
      // Fresh memory costs a page fault per 4 KiB, so blocks passed are used again.
      std::unique_ptr<Block> block;
      {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
          block = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      if (block) {
        block->rows.clear();
        block->cells.clear();
        block->arena.clear();
        block->texts.clear();
        block->next_row = 0;
        block->done = false;
      } else {
        block = std::make_unique<Block>();
        block->data.reset(new char[block_bytes_ + overlap_bytes_]);
      }
      std::size_t n = 0;
      std::exception_ptr failure;
      try {
        while (n < block_bytes_) {
          const std::size_t got = source_.read(block->data.get() + n, block_bytes_ - n);
          if (got == 0) break;
          n += got;
        }
      } catch (...) {
        failure = std::current_exception();
      }
      block->start = loaded_bytes_;
      block->own = n;
      block->size = n;
      loaded_bytes_ += n;
      if (before) {
        const std::size_t overlap = std::min(overlap_bytes_, n);
        std::memcpy(before->data.get() + before->size, block->data.get(), overlap);
        before->size += overlap;
      }
      const bool last = n == 0 || failure;
      {
        std::lock_guard lock(mutex_);
        if (before) waiting_.push_back(before);
        before = nullptr;
        if (n > 0) {
          before = block.get();
          blocks_.push_back(std::move(block));
          if (last) waiting_.push_back(before);
        }
        if (last) {
          failure_ = failure;
          ended_ = true;
        }
      }
      changed_.notify_all();
      if (last) return;
    }
  }

  void work(RowBuilder& builder) {
    for (;;) {
      Block* block = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (stop_) return;
        block = waiting_.front();
        waiting_.pop_front();
      }
      try {
        ReadBlockAhead(*block, builder);
      } catch (...) {
        // Out of memory or the like: the scan reads the block itself.
        block->rows.clear();
      }
      {
        std::lock_guard lock(mutex_);
        block->done = true;
      }
      changed_.notify_all();
    }
  }

  ByteSource& source_;
  const std::size_t block_bytes_;
  const std::size_t overlap_bytes_;
  const std::size_t window_;  // blocks loaded ahead of read(): four per worker, and one more each side
  std::vector<std::unique_ptr<RowBuilder>> builders_;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_:
  std::deque<std::unique_ptr<Block>> blocks_;
  std::size_t read_block_ = 0;
  std::deque<Block*> waiting_;
  std::vector<std::unique_ptr<Block>> spare_;
  bool ended_ = false;
  std::exception_ptr failure_;
  bool stop_ = false;

  // The loader's own:
  std::uint64_t loaded_bytes_ = 0;
  // read()'s own:
  std::size_t read_offset_ = 0;
  std::uint64_t read_total_ = 0;

  std::vector<std::thread> workers_;
  std::thread loader_;
};

// The part's first bytes, read before the scan starts, then the rest from the source: a part
// that ends within them is not worth starting workers for. A failure of the source comes where
// it happened, after the bytes before it.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(ByteSource& source, std::size_t bytes) : source_(source), prefix_(new char[bytes]) {
    try {
      while (size_ < bytes) {
        const std::size_t n = source_.read(prefix_.get() + size_, bytes - size_);
        if (n == 0) {
          ended_ = true;
          break;
        }
        size_ += n;
      }
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
    }
  }

  // Whether the part ended (or failed) within the first bytes.
  bool whole() const { return ended_; }

  std::size_t read(char* out, std::size_t capacity) override {
    if (offset_ < size_) {
      const std::size_t n = std::min(capacity, size_ - offset_);
      std::memcpy(out, prefix_.get() + offset_, n);
      offset_ += n;
      return n;
    }
    if (failure_) std::rethrow_exception(failure_);
    if (ended_) return 0;
    return source_.read(out, capacity);
  }

 private:
  ByteSource& source_;
  std::unique_ptr<char[]> prefix_;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
  bool ended_ = false;
  std::exception_ptr failure_;
};

class WorksheetReader {
 public:
  WorksheetReader(ByteSource& source, ReadAhead* ahead, const SharedStrings& strings, std::size_t limit,
                  const RowHandler& on_row, const std::filesystem::path& file, const std::string& part)
      : scanner_(source, file, part), ahead_(ahead), on_row_(on_row), builder_(strings, limit, file, part) {}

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
  // Takes white space between elements: the tokenizer would hand it out as text the reader
  // passes over.
  void skip_space() {
    for (;;) {
      const std::string_view view = scanner_.buffered();
      std::size_t n = 0;
      while (n < view.size() && IsSpace(view[n])) ++n;
      scanner_.consume(n);
      if (n < view.size() || !scanner_.ensure(1)) return;
    }
  }

  // Runs `read` over what is buffered, reading more while it is cut off short of the lookahead.
  template <typename Read>
  bool attempt(Read&& read) {
    for (;;) {
      const std::string_view view = scanner_.buffered();
      const Fast result = read(view);
      if (result == Fast::Done) return true;
      if (result == Fast::Unknown || view.size() >= kFastLookahead || !scanner_.ensure(view.size() + 1)) return false;
    }
  }

  void read_sheet_data() {
    const std::size_t depth = scanner_.depth();
    for (;;) {
      skip_space();
      if (ahead_row()) continue;
      if (fast_row()) continue;
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) return;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "row") {
        const XmlAttribute* r = scanner_.attribute("r");
        begin_row(r ? &r->value : nullptr);
        read_row_cells();
      } else {
        scanner_.skip_element();
      }
    }
  }

  // Takes the row a worker read ahead from here, if there is one; a row out of order is left
  // to the scan, which names the problem.
  bool ahead_row() {
    if (!ahead_ || scanner_.buffered().empty()) return false;
    Block* block = nullptr;
    const AheadRow* row = ahead_->row_at(scanner_.offset(), block);
    if (!row || row->index < next_row_) return false;
    const std::uint64_t start = row->start;
    std::uint64_t end = take(*row, *block);
    // The rows after it with only white space between are where the scan would stand next.
    std::size_t next = block->next_row + 1;
    while (next < block->rows.size() && block->rows[next].after_space && block->rows[next].index >= next_row_) {
      end = take(block->rows[next], *block);
      ++next;
    }
    block->next_row = next;
    scanner_.skip_bytes(end - start);
    return true;
  }

  std::uint64_t take(const AheadRow& row, const Block& block) {
    for (std::uint64_t gap = next_row_; gap < row.index; ++gap) on_row_(RowView{static_cast<std::size_t>(gap), {}});
    on_row_(RowView{row.index, std::span<const CellView>(block.cells.data() + row.first_cell, row.cell_count)});
    widest_ = std::max(widest_, row.width);
    next_row_ = std::uint64_t{row.index} + 1;
    return row.end;
  }

  bool fast_row() {
    FastTag tag;
    std::size_t bytes = 0;
    if (!attempt([&](std::string_view view) { return ReadFastRowStart(view, tag, bytes); })) return false;
    begin_row(tag.r);
    if (tag.empty) {
      scanner_.consume(bytes);
      finish_row();
    } else {
      scanner_.consume_start_tag(bytes, std::string_view("row").size());
      read_row_cells();
    }
    return true;
  }

  void begin_row(const std::string_view* r) {
    std::uint64_t index = next_row_;
    if (r) {
      const auto number = ParseRowNumber(*r);
      if (!number || *number == 0) scanner_.fail("bad row number '" + std::string(*r) + "'");
      if (*number > kSheetRows) scanner_.fail("row " + std::string(*r) + " is beyond row 1048576");
      index = *number - 1;
      if (index < next_row_) {
        builder_.fail_at("row " + std::to_string(index + 1), "the row comes after row " + std::to_string(next_row_));
      }
    } else if (index >= kSheetRows) {
      scanner_.fail("more than 1048576 rows");
    }
    for (std::uint64_t gap = next_row_; gap < index; ++gap) on_row_(RowView{static_cast<std::size_t>(gap), {}});
    builder_.start(static_cast<std::uint32_t>(index));
  }

  // The cells of the row just started, up to and including its end tag.
  void read_row_cells() {
    const std::size_t depth = scanner_.depth();
    for (;;) {
      skip_space();
      if (fast_cell()) continue;
      if (fast_row_end()) break;
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "c") {
        read_cell();
      } else {
        scanner_.skip_element();
      }
    }
    finish_row();
  }

  bool fast_row_end() {
    std::size_t bytes = 0;
    const std::string_view name = scanner_.open_name();
    if (!attempt([&](std::string_view view) { return ReadFastEndTag(view, name, bytes); })) return false;
    scanner_.consume_end_tag(bytes);
    return true;
  }

  void finish_row() {
    on_row_(RowView{builder_.row(), builder_.finish()});
    widest_ = std::max(widest_, builder_.width());
    next_row_ = std::uint64_t{builder_.row()} + 1;
  }

  bool fast_cell() {
    FastCell cell;
    if (!attempt([&](std::string_view view) { return ReadFastCell(view, cell); })) return false;
    CellType type = CellType::Number;
    const std::uint32_t column = builder_.begin_cell(cell.tag.r, cell.tag.t, type);
    if (cell.value && column < builder_.limit()) builder_.store(column, type, *cell.value);
    scanner_.consume(cell.bytes);
    return true;
  }

  void read_cell() {
    const XmlAttribute* r = scanner_.attribute("r");
    const XmlAttribute* t = scanner_.attribute("t");
    CellType type = CellType::Number;
    const std::uint32_t column = builder_.begin_cell(r ? &r->value : nullptr, t ? &t->value : nullptr, type);

    const bool kept = column < builder_.limit();
    const std::size_t depth = scanner_.depth();
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      const std::string_view name = scanner_.local_name();
      if (name == "v") {
        const std::string_view text = scanner_.element_text();
        if (kept) builder_.store(column, type, text);
      } else if (name == "is") {
        inline_.clear();
        ReadStringItem(scanner_, inline_);
        if (kept && type == CellType::Inline) builder_.store(column, CellType::String, inline_);
      } else {
        scanner_.skip_element();
      }
    }
  }

  XmlScanner scanner_;
  ReadAhead* ahead_;
  const RowHandler& on_row_;
  RowBuilder builder_;
  std::size_t widest_ = 0;
  std::uint64_t next_row_ = 0;
  std::string inline_;
};

}  // namespace

ScanThreads DefaultScanThreads() {
  // Two threads are busy already (the caller's scan and the inflating one); four workers keep a
  // scan at the pace of inflating, and more only contend for memory.
  constexpr std::size_t kBusyThreads = 2;
  constexpr std::size_t kMaxWorkers = 4;
  constexpr std::size_t kBlockBytes = 1024 * 1024;
  // A row of the common shape runs to a few hundred bytes; 64 KiB lets rows hundreds of cells
  // wide cross a block's end and still be read ahead.
  constexpr std::size_t kOverlapBytes = 64 * 1024;
  const std::size_t cores = std::thread::hardware_concurrency();
  return ScanThreads{cores > kBusyThreads ? std::min(cores - kBusyThreads, kMaxWorkers) : 0, kBlockBytes,
                     kOverlapBytes};
}

SheetExtent ScanWorksheet(ByteSource& source, const SharedStrings& strings, std::size_t column_limit,
                          const RowHandler& on_row, const std::filesystem::path& file, const std::string& part,
                          const ScanThreads& threads) {
  const std::size_t limit = std::min<std::size_t>(column_limit, kSheetColumns);
  if (threads.workers == 0) {
    WorksheetReader reader(source, nullptr, strings, limit, on_row, file, part);
    return reader.read();
  }
  PrefixedSource prefixed(source, std::max<std::size_t>(threads.block_bytes, 1));
  if (prefixed.whole()) {
    WorksheetReader reader(prefixed, nullptr, strings, limit, on_row, file, part);
    return reader.read();
  }
  ReadAhead ahead(prefixed, strings, limit, file, part, threads);
  WorksheetReader reader(ahead, &ahead, strings, limit, on_row, file, part);
  return reader.read();
}

SheetExtent ScanWorksheetXml(std::string_view xml, const SharedStrings& strings, std::size_t column_limit,
                             const RowHandler& on_row, const ScanThreads& threads) {
  MemorySource source(xml);
  return ScanWorksheet(source, strings, column_limit, on_row, "", "xl/worksheets/sheet1.xml", threads);
}

}  // namespace parvane
