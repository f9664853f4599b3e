// SPDX-License-Identifier: MIT
#include "workbook/xls/xls_writer.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "workbook/atomic_file.h"
#include "workbook/file_error.h"
#include "workbook/xls/biff8_record_writer.h"
#include "workbook/xls/compound_file.h"

namespace parvane {
namespace {

// BOUNDSHEET and EXTSST hold stream positions in 32 bits.
constexpr std::size_t kMaxStreamSize = std::numeric_limits<std::uint32_t>::max();
// A shorter stream would go to the compound file's mini stream, where Excel's own files never keep
// the workbook and some versions of it refuse to look; zeros after the last EOF are ignored.
constexpr std::size_t kMinStreamSize = 4096;
// All are ASCII, so AddSheet can search the raw UTF-8 bytes: no byte of a longer sequence is below
// 0x80.
constexpr std::string_view kForbiddenSheetNameCharacters = ":\\/?*[]";

// UTF-16 of a UTF-8 text, or nothing when the text is not valid UTF-8.
std::optional<std::u16string> Utf16(std::string_view utf8) {
  std::u16string out;
  // UTF-16 never takes more units than UTF-8 takes bytes (four bytes become two units at most), so
  // this one reservation suffices.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence length; a stray continuation byte, or 0xF8 and
    // above, gives 0 and is refused.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > utf8.size()) return std::nullopt;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: the smallest code that needs that many bytes. It refuses
    // overlong forms, such as C0 AF, which decodes to 0x2F, below 0x80.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0x10000) {
      // A code past 16 bits becomes a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
      // give 0xD83D and lower ten bits 0x200 give 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// Folds A to Z only; every other letter is compared as it stands.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameSheetName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// The rows and columns a sheet's cells take, as DIMENSIONS gives them: "first used" and "last
// used + 1", all zero for a sheet without cells.
class CellBounds {
 public:
  // Write keeps rows below 65536 and columns below 256, so neither + 1 wraps. Cells (2, 1) and (5,
  // 0) give rows 2 to 6 and columns 0 to 2, the ends exclusive.
  void Add(std::uint32_t row, std::uint16_t column) {
    first_row_ = std::min(first_row_, row);
    row_end_ = std::max(row_end_, row + 1);
    first_column_ = std::min(first_column_, column);
    column_end_ = std::max(column_end_, static_cast<std::uint16_t>(column + 1));
  }
  // Add leaves row_end_ at 1 or more, so zero means that no cell was added.
  bool empty() const { return row_end_ == 0; }
  // Without cells first_row_ still holds its starting maximum, which must not reach the file.
  std::uint32_t first_row() const { return empty() ? 0 : first_row_; }
  std::uint32_t row_end() const { return row_end_; }
  std::uint16_t first_column() const { return empty() ? 0 : first_column_; }
  std::uint16_t column_end() const { return column_end_; }

 private:
  std::uint32_t first_row_ = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t row_end_ = 0;
  std::uint16_t first_column_ = std::numeric_limits<std::uint16_t>::max();
  std::uint16_t column_end_ = 0;
};

// Save turns this exception into a write error naming the path; Bytes lets it through as it is.
void CheckStreamSize(const std::vector<std::uint8_t>& stream) {
  if (stream.size() > kMaxStreamSize) throw std::length_error("the workbook is too large for the .xls format");
}

// Empty texts are left out: a missing cell reads as empty text, so nothing is lost.
bool Written(const CellValue& value) { return value.is_number() || !value.text().empty(); }

}  // namespace

std::size_t XlsWriter::AddSheet(std::string name) {
  const auto utf16 = Utf16(name);
  if (name.empty()) throw std::invalid_argument("a sheet name cannot be empty");
  if (!utf16) throw std::invalid_argument("the sheet name is not UTF-8");
  // The length is counted in UTF-16 units, so a character above U+FFFF counts as two.
  if (utf16->size() > biff::kMaxSheetNameLength) {
    throw std::invalid_argument("sheet name longer than " + std::to_string(biff::kMaxSheetNameLength) +
                                " characters: " + name);
  }
  if (name.find_first_of(kForbiddenSheetNameCharacters) != std::string::npos) {
    throw std::invalid_argument("sheet name holds one of : \\ / ? * [ ]: " + name);
  }
  for (const Sheet& sheet : sheets_) {
    // Names in sheets_ have already passed the UTF-8 check, so converting them again always yields
    // a value.
    if (SameSheetName(*Utf16(sheet.name), *utf16)) throw std::invalid_argument("two sheets named " + name);
  }
  sheets_.push_back(Sheet{std::move(name), {}});
  return sheets_.size() - 1;
}

// Every check comes before the cell is set, so a refused call leaves the sheet unchanged.
void XlsWriter::Write(std::size_t sheet, std::uint32_t row, std::uint16_t column, const CellValue& value) {
  if (sheet >= sheets_.size()) throw std::out_of_range("no sheet " + std::to_string(sheet));
  if (row >= kRows) throw std::out_of_range("row " + std::to_string(row) + " is past the last row of a sheet");
  if (column >= kColumns)
    throw std::out_of_range("column " + std::to_string(column) + " is past the last column of a sheet");
  if (value.is_text()) {
    // Converted only to check it: the cell keeps its UTF-8, and CollectStrings later dereferences
    // the same conversion without checking.
    const auto utf16 = Utf16(value.text());
    if (!utf16) throw std::invalid_argument("the text of a cell is not UTF-8");
    if (utf16->size() > biff::kMaxTextLength)
      throw std::invalid_argument("a cell text is longer than " + std::to_string(biff::kMaxTextLength) + " characters");
  }
  // An empty text is stored too, so it can blank out an earlier value. The map keeps cells ordered
  // by row, then column, which is the order AppendSheet writes them in.
  sheets_[sheet].cells.insert_or_assign({row, column}, value);
}

std::vector<std::uint8_t> XlsWriter::Bytes() const {
  const auto stream = WorkbookStream();
  return CompoundFileBytes(biff::kWorkbookStreamName, stream);
}

// The texts of the written cells, each once, in the order they are first met; LABELSST refers
// to them by index. `references` counts the cells that refer to the table.
struct XlsWriter::StringTable {
  std::vector<std::u16string> strings;
  // From a cell's UTF-8 text to its position in `strings`.
  std::unordered_map<std::string, std::uint32_t> index;
  std::uint32_t references = 0;
};

XlsWriter::StringTable XlsWriter::CollectStrings() const {
  StringTable table;
  for (const Sheet& sheet : sheets_) {
    for (const auto& [place, value] : sheet.cells) {
      if (!value.is_text() || !Written(value)) continue;
      ++table.references;
      // A new text gets the current size as its index, the place push_back then fills. Cells "a",
      // "b", "a" give two strings, indexes 0 and 1, and three references.
      if (table.index.try_emplace(value.text(), static_cast<std::uint32_t>(table.strings.size())).second) {
        table.strings.push_back(*Utf16(value.text()));
      }
    }
  }
  return table;
}

std::vector<std::size_t> XlsWriter::AppendGlobals(std::vector<std::uint8_t>& out, const StringTable& table) const {
  biff::AppendBof(out, biff::SubstreamType::kGlobals);
  biff::AppendStandardGlobals(out);
  std::vector<std::size_t> sheet_positions;
  // The sheets' positions are not known yet, so the place of each one is kept for WorkbookStream
  // to patch.
  for (const Sheet& sheet : sheets_) sheet_positions.push_back(biff::AppendBoundSheet(out, *Utf16(sheet.name)));
  const auto places = biff::AppendSst(out, table.strings, table.references);
  biff::AppendExtSst(out, places);
  biff::AppendEof(out);
  return sheet_positions;
}

// Goes over the cells twice, because DIMENSIONS precedes the cell records and needs their bounds
// first.
void XlsWriter::AppendSheet(std::vector<std::uint8_t>& out, const Sheet& sheet, const StringTable& table,
                            bool selected) {
  CellBounds bounds;
  for (const auto& [place, value] : sheet.cells) {
    if (Written(value)) bounds.Add(place.first, place.second);
  }
  biff::AppendBof(out, biff::SubstreamType::kWorksheet);
  biff::AppendDimensions(out, bounds.first_row(), bounds.row_end(), bounds.first_column(), bounds.column_end());
  for (const auto& [place, value] : sheet.cells) {
    if (!Written(value)) continue;
    const auto row = static_cast<std::uint16_t>(place.first);
    if (value.is_number()) {
      biff::AppendNumber(out, row, place.second, value.number());
    } else {
      // at() finds every text because CollectStrings skips cells by the same Written test; the two
      // must stay in step.
      biff::AppendLabelSst(out, row, place.second, table.index.at(value.text()));
    }
  }
  biff::AppendWindow2(out, selected);
  biff::AppendEof(out);
}

std::vector<std::uint8_t> XlsWriter::WorkbookStream() const {
  const StringTable table = CollectStrings();
  biff::Stream out;
  const std::vector<std::size_t> sheet_positions = AppendGlobals(out, table);
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    // Must precede the patch, whose cast to 32 bits would otherwise cut off a larger position.
    CheckStreamSize(out);
    // The stream's present end is where AppendSheet is about to put this sheet's BOF.
    biff::PatchBoundSheetPosition(out, sheet_positions[i], static_cast<std::uint32_t>(out.size()));
    AppendSheet(out, sheets_[i], table, i == 0);
  }
  // The check in the loop runs before each sheet is appended, so the last sheet's size is seen
  // only here.
  CheckStreamSize(out);
  if (out.size() < kMinStreamSize) out.resize(kMinStreamSize, 0);
  return out;
}

void XlsWriter::Save(const std::filesystem::path& path) const {
  std::vector<std::uint8_t> stream;
  // The stream is built before SaveAtomically is called, so a workbook that is too large fails
  // before any file is touched.
  try {
    stream = WorkbookStream();
  } catch (const std::length_error& error) {
    throw WriteError(path, "", error.what());
  }
  SaveAtomically(path, [&](const std::filesystem::path& temporary) {
    WriteCompoundFile(temporary, biff::kWorkbookStreamName, stream);
  });
}

}  // namespace parvane
