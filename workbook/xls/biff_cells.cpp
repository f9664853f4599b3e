// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_cells.h"

#include <bit>
#include <optional>
#include <string_view>
#include <vector>

#include "workbook/cell_name.h"
#include "workbook/file_error.h"
#include "workbook/xls/biff_format.h"

namespace parvane::biff {
namespace {

// Every cell record starts with its row, its column and its XF index, two bytes each.
constexpr std::size_t kCellHeaderBytes = 6;
// These sizes are minimums for the records that use them: a NUMBER needs 6 + 8 = 14 bytes, and
// longer data is accepted with its tail unread.
constexpr std::size_t kNumberBytes = kCellHeaderBytes + 8;
constexpr std::size_t kRkBytes = kCellHeaderBytes + 4;
constexpr std::size_t kLabelSstBytes = kCellHeaderBytes + 4;
constexpr std::size_t kBoolErrBytes = kCellHeaderBytes + 2;
// MULRK: row and first column, then an XF index and an RK value per cell, then the last column.
constexpr std::size_t kMulRkFixedBytes = 6;
// A MULRK for three cells is thus 6 + 3 * 6 = 24 bytes long.
constexpr std::size_t kMulRkCellBytes = 6;
// FORMULA: the cell header, then the cached result of 8 bytes: a double, or when its last two
// bytes are 0xFFFF, a type byte first and a boolean or error code in its third byte.
constexpr std::size_t kFormulaResultAt = kCellHeaderBytes;
constexpr std::size_t kFormulaResultBytes = 8;
constexpr std::uint16_t kFormulaNotNumber = 0xFFFF;
enum FormulaResult : std::uint8_t { kResultText = 0, kResultBoolean = 1, kResultError = 2, kResultEmptyText = 3 };

// The two lowest bits of an RK value are flags, and the upper 30 bits hold the number. The flags
// are independent, so an integer may also be divided by 100.
constexpr std::uint32_t kRkDividedBy100 = 0x01;
constexpr std::uint32_t kRkInteger = 0x02;

// The texts the xlsx reader hands out for the error values a cell may hold.
std::string_view ErrorText(std::uint8_t code) {
  // An empty result means the code is unknown; AddBoolOrError relies on that to refuse it.
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return {};
  }
}

}  // namespace

// Decodes the packed 4-byte number of RK and MULRK records. For example, 0xC0E7 has both flags
// set: shifted right by two it gives 12345, and divided by 100 it gives 123.45.
double RkNumber(std::uint32_t rk) {
  double number = 0;
  if (rk & kRkInteger) {
    // The cast to signed comes before the shift so that the sign is kept: 0xFFFFFFFE gives -1,
    // where an unsigned shift would give 1073741823.
    number = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The 30 bits are the top of a double whose other 34 bits are zero, so the flags must be
    // masked out first. 0x3FF00000 becomes 1.0.
    number = std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~std::uint32_t{3}) << 32);
  }
  return rk & kRkDividedBy100 ? number / 100 : number;
}

// Adds the cells of one record and ignores ids that are not listed. Only a formula needs the
// cursor, because its text result lies in a later record.
void CellRecordReader::Read(const Record& record, RecordCursor& cursor) {
  switch (record.id) {
    case kNumberId: ReadNumber(record); break;
    case kRkId: ReadRk(record); break;
    case kMulRkId: ReadMulRk(record); break;
    case kLabelSstId: ReadLabelSst(record); break;
    case kLabelId:
    case kRStringId: ReadLabel(record); break;
    case kBoolErrId: ReadBoolErr(record); break;
    case kFormulaId: ReadFormula(record, cursor); break;
    default: break;
  }
}

// Reads the first four bytes without a length check, so callers must call RequireAtLeast first.
// The XF index after them is not used.
CellRecordReader::CellPosition CellRecordReader::ReadPosition(const Record& record) const {
  const CellPosition position{Le16(record.data, 0), Le16(record.data, 2)};
  CheckRoom(record, position.column);
  return position;
}

// Has to run before each cell is added. Columns count from 0 here but from 1 in the message.
void CellRecordReader::CheckRoom(const Record& record, std::size_t column) const {
  if (column >= SheetCells::kColumns) {
    Fail(file_, record,
         "column " + std::to_string(column + 1) + " lies past the sheet's last column (" +
             std::to_string(SheetCells::kColumns) + ")");
  }
  if (cells_.full()) {
    Fail(file_, record,
         "the sheet holds more cells than BIFF addresses (" + std::to_string(SheetCells::kMaxCells) + ")");
  }
}

void CellRecordReader::ReadNumber(const Record& record) {
  RequireAtLeast(file_, record, kNumberBytes);
  const auto [row, column] = ReadPosition(record);
  cells_.AddNumber(row, column, LeDouble(record.data, kCellHeaderBytes));
}

void CellRecordReader::ReadRk(const Record& record) {
  RequireAtLeast(file_, record, kRkBytes);
  const auto [row, column] = ReadPosition(record);
  cells_.AddNumber(row, column, RkNumber(Le32(record.data, kCellHeaderBytes)));
}

void CellRecordReader::ReadMulRk(const Record& record) {
  RequireAtLeast(file_, record, kMulRkFixedBytes);
  const std::uint16_t first = Le16(record.data, 2);
  // The last column sits in the final two bytes, wherever the record's size puts them. The order
  // check below must precede the size check, whose subtraction would wrap around if last were
  // smaller than first.
  const std::uint16_t last = Le16(record.data, record.data.size() - 2);
  if (last < first) {
    Fail(file_, record,
         "the last column (" + std::to_string(last + 1) + ") comes before the first (" + std::to_string(first + 1) +
             ")");
  }
  RequireExactly(file_, record, kMulRkFixedBytes + kMulRkCellBytes * (std::size_t{last} - first + 1));
  const std::uint16_t row = Le16(record.data, 0);
  // The counter is wider than the 16-bit column, so stepping past a last column of 0xFFFF cannot
  // wrap it to 0.
  for (std::size_t column = first; column <= last; ++column) {
    CheckRoom(record, column);
    // Cell entries begin after the row and first column. For the second cell, at is 10, and its RK
    // value starts at 12, behind the XF index.
    const std::size_t at = 4 + kMulRkCellBytes * (column - first);
    cells_.AddNumber(row, static_cast<std::uint16_t>(column), RkNumber(Le32(record.data, at + 2)));
  }
}

void CellRecordReader::ReadLabelSst(const Record& record) {
  RequireAtLeast(file_, record, kLabelSstBytes);
  const auto [row, column] = ReadPosition(record);
  const std::uint32_t index = Le32(record.data, kCellHeaderBytes);
  if (index >= shared_strings_) {
    // The table may hold fewer strings than its count claims: the cell is where that shows.
    throw ReadError(file_, RecordPlace(record) + ", cell " + CellName(row, column),
                    "shared-string index " + std::to_string(index) + " is out of range (the table has " +
                        std::to_string(shared_strings_) + ")");
  }
  cells_.AddShared(row, column, index);
}

void CellRecordReader::ReadLabel(const Record& record) {
  RequireAtLeast(file_, record, kCellHeaderBytes);
  const auto [row, column] = ReadPosition(record);
  // RSTRING's formatting runs follow the text and are passed over.
  cells_.AddText(row, column, ReadText(file_, record, kCellHeaderBytes, 2, coding_));
}

// Shared by BOOLERR records and cached formula results. A boolean is stored as the number 0 or 1,
// an error as its text.
void CellRecordReader::AddBoolOrError(const Record& record, std::uint16_t row, std::uint16_t column, std::uint8_t value,
                                      bool error) {
  if (!error) {
    if (value > 1) Fail(file_, record, "a boolean of " + std::to_string(value) + ", expected 0 or 1");
    cells_.AddNumber(row, column, value);
    return;
  }
  const std::string_view text = ErrorText(value);
  if (text.empty()) Fail(file_, record, "unknown error code " + std::to_string(value));
  cells_.AddText(row, column, text);
}

void CellRecordReader::ReadBoolErr(const Record& record) {
  RequireAtLeast(file_, record, kBoolErrBytes);
  const auto [row, column] = ReadPosition(record);
  // The value byte comes first, then the flag that tells an error from a boolean; any flag but
  // zero means an error.
  AddBoolOrError(record, row, column, record.data[kCellHeaderBytes], record.data[kCellHeaderBytes + 1] != 0);
}

void CellRecordReader::ReadFormula(const Record& record, RecordCursor& cursor) {
  RequireAtLeast(file_, record, kFormulaResultAt + kFormulaResultBytes);
  const auto [row, column] = ReadPosition(record);
  const auto result = record.data.subspan(kFormulaResultAt, kFormulaResultBytes);
  // These two bytes are the top of a little-endian double. 0xFFFF there would make it a NaN, so no
  // finite result can be mistaken for the marker.
  if (Le16(result, 6) != kFormulaNotNumber) {
    cells_.AddNumber(row, column, LeDouble(result, 0));
    return;
  }
  switch (result[0]) {
    case kResultText: cells_.AddText(row, column, ReadStringRecord(record, cursor)); break;
    case kResultBoolean: AddBoolOrError(record, row, column, result[2], false); break;
    case kResultError: AddBoolOrError(record, row, column, result[2], true); break;
    // An empty text is complete in itself: no STRING record is looked for, and the cursor stays
    // where it is.
    case kResultEmptyText: cells_.AddText(row, column, {}); break;
    default: Fail(file_, record, "unknown formula result type " + std::to_string(result[0]));
  }
}

// Moves the cursor on to the STRING record holding a formula's text, so the records passed on the
// way are consumed as well.
std::string CellRecordReader::ReadStringRecord(const Record& formula, RecordCursor& cursor) {
  std::optional<Record> string;
  // Array, shared-formula and table records may stand between the formula and its text. Anything
  // else ends the search, and so does the end of the stream.
  while ((string = cursor.Next())) {
    if (string->id != kArrayId && string->id != kShrFmlaId && string->id != kTableId) break;
  }
  if (!string || string->id != kStringId) {
    Fail(file_, formula,
         "the formula's text result has no STRING record after it (found " +
             (string ? RecordPlace(*string) : std::string("the stream's end")) + ")");
  }
  if (coding_.version == Version::kBiff5) {
    return ReadText(file_, *string, 0, 2, coding_);
  }
  // In BIFF8 the text may run on into CONTINUE records, so these are gathered before its
  // characters are read.
  const std::vector<Record> records = cursor.WithContinues(*string);
  RequireAtLeast(file_, *string, kStringHeaderSize);
  ContinuedRecord in(records);
  const auto header = in.Take(kStringHeaderSize);
  std::string text;
  // The header holds the character count in two bytes, then the option flags, which tell whether
  // characters take one byte or two.
  switch (in.ReadCharacters(Le16(header, 0), header[2], text)) {
    case TextEnd::kRead: break;
    case TextEnd::kCutOff: Fail(file_, in.record(), "the text is cut off");
    case TextEnd::kLoneSurrogate: Fail(file_, in.record(), kLoneSurrogateProblem);
  }
  return text;
}

}  // namespace parvane::biff
