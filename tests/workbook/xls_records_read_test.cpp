// SPDX-License-Identifier: MIT
// The .xls reader over workbook streams built record by record: each cell record, the
// shared-string table across CONTINUE records, which sheets count as worksheets, BIFF5 code
// pages, and the clean error for each kind of damage.
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/workbook/biff_test_stream.h"
#include "workbook/file_error.h"
#include "workbook/xls/biff_cells.h"
#include "workbook/xls/biff_format.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/xls_reader.h"

namespace parvane {
namespace {

using testing::BiffFile;
using testing::BiffRecord;
using testing::BiffSheet;
using testing::BiffStream;
using testing::BiffVersion;
using testing::Cell;
using testing::RecordBytes;
using Rows = std::vector<std::vector<CellValue>>;

constexpr BiffVersion kBiff5 = BiffVersion::kBiff5;
constexpr BiffVersion kBiff8 = BiffVersion::kBiff8;

// Opens a workbook straight from memory and gathers its first sheet as plain values. A row without
// cells becomes an empty vector, so an expectation such as {{}, {"", 1}} also says how many rows
// come before the first filled one.
Rows ReadFirstSheet(const std::vector<std::uint8_t>& file) {
  const auto workbook = OpenXlsWorkbook(file, "test.xls");
  Rows rows;
  workbook->scan_sheet(0, 256, [&](const RowView& row) {
    // The rows gathered so far give the only index allowed next, so a reader that left out empty
    // rows would fail here and not merely shift the later ones.
    EXPECT_EQ(row.index, rows.size()) << "rows came out of order";
    std::vector<CellValue> cells;
    for (const CellView& cell : row.cells) cells.push_back(cell.to_value());
    rows.push_back(std::move(cells));
  });
  return rows;
}

// An empty record body to chain on. Each call such as u16 or raw appends its bytes, so a record's
// layout can be read from left to right in the tables below.
RecordBytes Bytes() { return RecordBytes(); }

// A CODEPAGE record for the globals, with the page's number as its only field. The BIFF5 cases use
// it, as their texts are bytes in that page.
BiffRecord CodePage(std::uint16_t code_page) { return {biff::kCodePageId, Bytes().u16(code_page)}; }

// A one-sheet workbook whose sheet holds `records`.
std::vector<std::uint8_t> OneSheet(BiffVersion version, std::vector<BiffRecord> globals,
                                   std::vector<BiffRecord> records) {
  // The 0 is the sheet type in the BOUNDSHEET record and 0x0010 the substream type in the sheet's
  // BOF. Both say worksheet here; the cases for XlsWorksheets vary them separately.
  return BiffFile(version, globals, {BiffSheet{"Data", 0, 0x0010, std::move(records)}});
}

// An SST record and its CONTINUE records, each given whole, then a LABELSST cell per string.
std::vector<std::uint8_t> SharedStrings(std::size_t count, std::vector<RecordBytes> parts) {
  // The parts are not split or checked: the caller decides where one record ends and the next
  // begins, and has to supply whatever flags byte a CONTINUE record needs at that point.
  std::vector<BiffRecord> globals;
  // The first part becomes the SST record and the others its CONTINUE records, which must follow
  // it directly and in order to be read as one table.
  for (std::size_t i = 0; i < parts.size(); ++i)
    globals.push_back({i == 0 ? biff::kSstId : biff::kContinueId, parts[i]});
  std::vector<BiffRecord> cells;
  // Cell i of column A refers to string i. The count is separate from the one in the SST header,
  // so a case can have more cells than strings: two cells over a table of one make the second
  // index out of range.
  for (std::uint16_t i = 0; i < count; ++i) cells.push_back({biff::kLabelSstId, Cell(i, 0).u32(i)});
  return OneSheet(kBiff8, globals, cells);
}

// An SST starts with two 32-bit counts, the references in the workbook and the different strings,
// 8 bytes together. Both get the same value here. Cases may claim more strings than they go on to
// supply.
RecordBytes SstHeader(std::uint32_t count) { return Bytes().u32(count).u32(count); }

// Packs a signed 30-bit integer above two flag bits: bit 1 marks an integer, bit 0 a value to be
// divided by 100. So 2019 becomes 2019 * 4 + 2 = 8078, and 1234 with the division becomes 4936 + 3
// = 4939 and reads as 12.34. The cast comes before the shift so that a negative value is shifted
// as an unsigned one, its sign ending up in the top bit. Values outside -536870912 to 536870911
// would lose bits.
std::uint32_t RkInteger(std::int32_t value, bool divided_by_100) {
  return static_cast<std::uint32_t>(value) << 2 | 0x02 | (divided_by_100 ? 0x01 : 0);
}
// Keeps only the upper 32 bits of the double, the lowest two of which serve as flags. The value
// must therefore have zeros in its lower 34 bits, as 0.5, 3.5 and -1.5 do; 0.1 would not survive.
// With the division, -1.5 is stored as 0xBFF80001 and reads as -0.015.
std::uint32_t RkDouble(double value, bool divided_by_100) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32) | (divided_by_100 ? 0x01 : 0);
}

struct CellCase {
  const char* what;
  // A FORMULA record has 8 bytes of result after its cell. They are a double unless the last two
  // are 0xFFFF; then the first byte gives the type: 0 a text in a STRING record that follows, 1 a
  // boolean, 2 an error, 3 an empty text. In types 1 and 2 the third byte is the value, so 2, 0,
  // 0x2A reads as "#N/A".
  std::vector<std::uint8_t> file;
  // Rows end at the last cell that holds something. A BLANK in column 5 adds nothing to its row,
  // and an empty LABEL at a row's end is dropped as well, while the empty formula text in column 3
  // stands because a number follows it in column 4.
  Rows rows;
};

// Some cases are about order and nesting rather than one record's layout. Of two cells at one
// place the later wins, even with other rows in between, and a BOF inside a sheet opens a chart
// whose cells, up to its EOF, must not reach the sheet: the 99 at row 5 would otherwise add rows.
class XlsCellRecords : public ::testing::TestWithParam<CellCase> {};

TEST_P(XlsCellRecords, ReadAsTheXlsxReaderReadsTheSameKinds) {
  // Compares the whole sheet, so a cell too many or in the wrong place fails as surely as a wrong
  // value. The MULRK case shows this: its first column is 1 and its last is 3, so its row must
  // start with an empty cell and then hold exactly three numbers.
  EXPECT_EQ(ReadFirstSheet(GetParam().file), GetParam().rows) << "the cells read differ";
}

// One character outside the 16-bit range: two UTF-16 units, D83D and DE00, that must come out as
// the four UTF-8 bytes F0 9F 98 80. Converting each unit by itself would not give them.
const std::u16string kEmoji = u"\U0001F600";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    XlsReader, XlsCellRecords,
    ::testing::Values(
        CellCase{"NUMBER", OneSheet(kBiff8, {}, {{biff::kNumberId, Cell(0, 1).f64(-2.5e300)}}), {{"", -2.5e300}}},
        CellCase{"RK integers and doubles, some divided by 100",
                 OneSheet(kBiff8, {},
                          {{biff::kRkId, Cell(0, 0).u32(RkInteger(2019, false))},
                           {biff::kRkId, Cell(0, 1).u32(RkInteger(-42, false))},
                           {biff::kRkId, Cell(0, 2).u32(RkInteger(1234, true))},
                           {biff::kRkId, Cell(0, 3).u32(RkDouble(0.5, false))},
                           {biff::kRkId, Cell(0, 4).u32(RkDouble(-1.5, true))}}),
                 {{2019, -42, 12.34, 0.5, -0.015}}},
        CellCase{"MULRK",
                 OneSheet(kBiff8, {},
                          {{biff::kMulRkId, Bytes().u16(1).u16(1).u16(15).u32(RkInteger(1, false)).u16(15)
                                                .u32(RkInteger(2, false)).u16(15).u32(RkDouble(3.5, false)).u16(3)}}),
                 {{}, {"", 1, 2, 3.5}}},
        CellCase{"BIFF8 LABEL with one-byte and with UTF-16 characters",
                 OneSheet(kBiff8, {},
                          {{biff::kLabelId, Cell(0, 0).text8("\xDCn\xEF")},
                           {biff::kLabelId, Cell(0, 1).text16(u"ж " + kEmoji)}}),
                 {{"Ünï", "ж \xF0\x9F\x98\x80"}}},
        CellCase{"a text holding U+0000",
                 OneSheet(kBiff8, {}, {{biff::kLabelId, Cell(0, 0).text16(std::u16string(u"a\0b", 3))}}),
                 {{std::string("a\0b", 3)}}},
        CellCase{"RSTRING with its formatting runs after the text",
                 OneSheet(kBiff8, {}, {{biff::kRStringId, Cell(0, 0).text8("bold").u16(1).u16(0).u16(5)}}),
                 {{"bold"}}},
        CellCase{"FORMULA with a number, a boolean, an error and an empty text",
                 OneSheet(kBiff8, {},
                          {{biff::kFormulaId, Cell(0, 0).f64(42).u16(0).u32(0).u16(0)},
                           {biff::kFormulaId, Cell(0, 1).u8(1).u8(0).u8(1).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kFormulaId, Cell(0, 2).u8(2).u8(0).u8(0x2A).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kFormulaId, Cell(0, 3).u8(3).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kNumberId, Cell(0, 4).f64(1)}}),
                 {{42, 1, "#N/A", "", 1}}},
        CellCase{"FORMULA with a text from the STRING record after a SHRFMLA record",
                 OneSheet(kBiff8, {},
                          {{biff::kFormulaId, Cell(0, 0).u8(0).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kShrFmlaId, Bytes().u32(0).u16(0)},
                           {biff::kStringId, Bytes().text8("abcd")}}),
                 {{"abcd"}}},
        CellCase{"a STRING record whose text goes on in a CONTINUE record with other flags",
                 OneSheet(kBiff8, {},
                          {{biff::kFormulaId, Cell(0, 0).u8(0).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kStringId, Bytes().u16(5).u8(0).raw("ab")},
                           {biff::kContinueId, Bytes().u8(1).utf16(u"cжe")}}),
                 {{"abcжe"}}},
        CellCase{"BOOLERR booleans and errors",
                 OneSheet(kBiff8, {},
                          {{biff::kBoolErrId, Cell(0, 0).u8(1).u8(0)},
                           {biff::kBoolErrId, Cell(0, 1).u8(0).u8(0)},
                           {biff::kBoolErrId, Cell(0, 2).u8(0x07).u8(1)},
                           {biff::kBoolErrId, Cell(0, 3).u8(0x00).u8(1)}}),
                 {{1, 0, "#DIV/0!", "#NULL!"}}},
        CellCase{"BLANK and MULBLANK hold nothing",
                 OneSheet(kBiff8, {},
                          {{biff::kNumberId, Cell(0, 0).f64(1)},
                           {biff::kBlankId, Cell(0, 5)},
                           {biff::kMulBlankId, Bytes().u16(1).u16(0).u16(15).u16(15).u16(1)}}),
                 {{1}}},
        CellCase{"cells in any order, the later of two at one place kept",
                 OneSheet(kBiff8, {},
                          {{biff::kNumberId, Cell(2, 1).f64(3)},
                           {biff::kLabelId, Cell(0, 0).text8("first")},
                           {biff::kNumberId, Cell(2, 0).f64(2)},
                           {biff::kLabelId, Cell(0, 0).text8("second")},
                           {biff::kNumberId, Cell(0, 2).f64(9)},
                           {biff::kLabelId, Cell(0, 2).text8("")}}),
                 {{"second"}, {}, {2, 3}}},
        CellCase{"a chart inside the sheet passed over",
                 OneSheet(kBiff8, {},
                          {{biff::kNumberId, Cell(0, 0).f64(1)},
                           {biff::kBofId, Bytes().u16(0x0600).u16(0x0020).u32(0).u32(0).u32(0)},
                           {biff::kNumberId, Cell(5, 5).f64(99)},
                           {biff::kEofId, {}},
                           {biff::kNumberId, Cell(1, 0).f64(2)}}),
                 {{1}, {2}}},
        CellCase{"BIFF5 texts in code page 1251",
                 OneSheet(kBiff5, {CodePage(1251)},
                          {{biff::kLabelId, Cell(0, 0).u16(6).raw("\xCF\xF0\xE8\xE2\xE5\xF2")},
                           {biff::kFormulaId, Cell(0, 1).u8(0).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                           {biff::kStringId, Bytes().u16(1).raw("\xB8")}}),
                 {{"Привет", "ё"}}},
        CellCase{"a BIFF5 workbook claiming code page 1200 read as Windows-1252",
                 OneSheet(kBiff5, {CodePage(1200)}, {{biff::kLabelId, Cell(0, 0).u16(3).raw("\x80\x93\xE9")}}),
                 {{"€“é"}}},
        CellCase{"a BIFF5 workbook without CODEPAGE read as Windows-1252",
                 OneSheet(kBiff5, {}, {{biff::kRStringId, Cell(0, 0).u16(2).raw("\x9C\xDF").u8(0)}}),
                 {{"œß"}}}),
    testing::NamedByWhat());
// clang-format on

struct SharedStringCase {
  const char* what;
  // The number of LABELSST cells to write, which is also the number of texts expected. It can be
  // far below the count in the SST header, as in the case that claims 7,668 strings and holds two.
  std::size_t count;
  // Where a record ends decides what the next begins with. If it ends among a string's characters,
  // the CONTINUE record starts with a new flags byte, which may change the width: "abc" in single
  // bytes, then flag 1 and two 16-bit characters. If it ends in the formatting runs or the
  // phonetic block, or between two strings, the bytes simply go on. Two runs take 2 * 4 = 8 bytes,
  // so with 6 in the first record the next one opens with the 2 left over.
  std::vector<RecordBytes> parts;
  // In UTF-8 and in table order, with the formatting runs and phonetic blocks gone. Those have to
  // be skipped by exactly their declared sizes, so the string after them is what shows whether
  // they were.
  std::vector<std::string> texts;
};

class XlsSharedStrings : public ::testing::TestWithParam<SharedStringCase> {};

TEST_P(XlsSharedStrings, ReadWholeAcrossContinueRecords) {
  const SharedStringCase& c = GetParam();
  // Turns the texts into the rows a sheet would give. An empty text leaves its row empty, as its
  // only cell holds nothing, and empty rows at the end are dropped because the sheet ends at its
  // last filled row. So {"ж", "", "ok"} becomes three rows, the middle one empty.
  Rows expected;
  for (const std::string& text : c.texts)
    expected.push_back(text.empty() ? std::vector<CellValue>{} : std::vector<CellValue>{text});
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  EXPECT_EQ(ReadFirstSheet(SharedStrings(c.count, c.parts)), expected) << "the shared strings read differ";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    XlsReader, XlsSharedStrings,
    ::testing::Values(
        SharedStringCase{"one-byte characters going on as UTF-16",
                         2,
                         {SstHeader(2).u16(5).u8(0).raw("abc"), Bytes().u8(1).utf16(u"жz").u16(1).u8(0).raw("n")},
                         {"abcжz", "n"}},
        SharedStringCase{"UTF-16 characters going on as one byte each",
                         1,
                         {SstHeader(1).u16(4).u8(1).utf16(u"жж"), Bytes().u8(0).raw("\xE9!")},
                         {"жжé!"}},
        SharedStringCase{"a surrogate pair split by a CONTINUE record",
                         1,
                         {SstHeader(1).u16(3).u8(1).utf16(u"a\xD83D"), Bytes().u8(1).utf16(u"\xDE00")},
                         {"a\xF0\x9F\x98\x80"}},
        SharedStringCase{"rich-text runs straddling a CONTINUE record",
                         2,
                         {SstHeader(2).u16(2).u8(0x08).u16(2).raw("ab").u32(0).u16(1),
                          Bytes().u16(1).u16(1).u8(0).raw("c")},
                         {"ab", "c"}},
        SharedStringCase{"a phonetic block straddling a CONTINUE record",
                         2,
                         {SstHeader(2).u16(1).u8(0x04).u32(6).raw("x").raw("pho"), Bytes().raw("net").u16(1).u8(0).raw("y")},
                         {"x", "y"}},
        SharedStringCase{"rich text and phonetic block both, then an empty string",
                         3,
                         {SstHeader(3).u16(1).u8(0x0D).u16(1).u32(2).utf16(u"ж").u32(0).raw("pp").u16(0).u8(0).u16(2).u8(0).raw("ok")},
                         {"ж", "", "ok"}},
        SharedStringCase{"fewer strings than the SST claims, as one writer saves 892 of 7,668",
                         2,
                         {SstHeader(7668).u16(1).u8(0).raw("a"), Bytes().u16(2).u8(1).utf16(u"жz")},
                         {"a", "жz"}},
        SharedStringCase{"a string starting a CONTINUE record",
                         2,
                         {SstHeader(2).u16(1).u8(0).raw("a"), Bytes().u16(1).u8(1).utf16(u"ж")},
                         {"a", "ж"}}),
    testing::NamedByWhat());
// clang-format on

struct SheetsCase {
  const char* what;
  // The BIFF version decides how texts are stored, so the records in a case's sheets have to be
  // built for the version given here.
  BiffVersion version;
  // In each sheet the first number is the type its BOUNDSHEET claims and the second the type in
  // its BOF. Charts and macro sheets are told apart by these, but a dialog sheet has the 0 and
  // 0x0010 of a worksheet. Only its WSBOOL record differs: 0x0411 against 0x0401, that is bit
  // 0x0010.
  std::vector<BiffSheet> sheets;
  // The names of the worksheets alone, in the order of the file. It must not be empty, since the
  // test reads its front.
  std::vector<std::string> names;
};

class XlsWorksheets : public ::testing::TestWithParam<SheetsCase> {};

TEST_P(XlsWorksheets, AreTheWorksheetsInWorkbookOrder) {
  const SheetsCase& c = GetParam();
  // Only the names and the first worksheet's cell are checked, so sheets that are passed over need
  // no cells of their own.
  const auto workbook = OpenXlsWorkbook(BiffFile(c.version, {}, c.sheets), "sheets.xls");
  EXPECT_EQ(workbook->sheet_names(), c.names) << "the worksheets differ";
  CellValue first;
  // Index 0 means the first worksheet, not the first sheet of the file: after a leading chart
  // sheet it has to lead to the second BOUNDSHEET's position.
  workbook->scan_sheet(0, 8, [&](const RowView& row) { first = row.cell(0).to_value(); });
  // Each worksheet holds its own name in A1. If the names were filtered but the positions were
  // not, the list would be right and this cell wrong.
  EXPECT_EQ(first, CellValue(c.names.front())) << "the first worksheet read another sheet's cells";
}

// Writes the name as a BIFF8 text, which has a flags byte between its length and its characters.
// The BIFF5 case cannot use it and spells out its LABEL with a 16-bit length and the raw bytes.
std::vector<BiffRecord> NamedCell(const char* name) { return {{biff::kLabelId, Cell(0, 0).text8(name)}}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    XlsReader, XlsWorksheets,
    ::testing::Values(
        SheetsCase{"a chart sheet first", kBiff8, {{"Chart1", 2, 0x0020, {}}, {"Data", 0, 0x0010, NamedCell("Data")}}, {"Data"}},
        SheetsCase{"a macro sheet first", kBiff8, {{"Macro1", 1, 0x0040, {}}, {"Data", 0, 0x0010, NamedCell("Data")}}, {"Data"}},
        SheetsCase{"a dialog sheet first",
                   kBiff8,
                   {{"Dialog1", 0, 0x0010, {{biff::kWsBoolId, Bytes().u16(0x0411)}}},
                    {"Data", 0, 0x0010, {{biff::kWsBoolId, Bytes().u16(0x0401)}, NamedCell("Data")[0]}}},
                   {"Data"}},
        SheetsCase{"a chart whose BOUNDSHEET says worksheet",
                   kBiff8,
                   {{"Chart1", 0, 0x0020, {}}, {"Data", 0, 0x0010, NamedCell("Data")}},
                   {"Data"}},
        SheetsCase{"a BIFF5 chart sheet first", kBiff5, {{"Chart1", 2, 0x0020, {}}, {"Data", 0, 0x0010, {{biff::kLabelId, Cell(0, 0).u16(4).raw("Data")}}}}, {"Data"}},
        SheetsCase{"two worksheets",
                   kBiff8,
                   {{"One", 0, 0x0010, NamedCell("One")}, {"Chart", 2, 0x0020, {}}, {"Two", 0, 0x0010, NamedCell("Two")}},
                   {"One", "Two"}}),
    testing::NamedByWhat());
// clang-format on

TEST(XlsReader, RkNumbersDecodeTheirThirtyBits) {
  // The ends of the 30-bit range, -2^29 and 2^29 - 1. The first has only its sign bit set, so it
  // fails if the value is shifted down as an unsigned number.
  EXPECT_EQ(biff::RkNumber(RkInteger(-536870912, false)), -536870912.0) << "the smallest RK integer";
  EXPECT_EQ(biff::RkNumber(RkInteger(536870911, false)), 536870911.0) << "the largest RK integer";
  // Compared exactly: 1.0 / 100 gives the double nearest to 0.01. Multiplying by 0.01 instead of
  // dividing can round differently for other values.
  EXPECT_EQ(biff::RkNumber(RkDouble(1.0, true)), 0.01) << "a double divided by 100";
}

struct BadRecordCase {
  const char* what;
  // Either a compound file or a bare record stream. The cases from RawBof and BiffStream are bare,
  // so their errors must come from reading records and not from the container.
  std::vector<std::uint8_t> file;
  // Offsets count from the start of the workbook stream, record headers included, so a case's
  // place depends on each record before it. With the one-letter table, BOF 20, SST 16, BOUNDSHEET
  // 16, EOF 4 and BOF 20 bytes put the first cell at 76; its LABELSST takes 14, so the cell in A2
  // is at 90. The place is empty where the error concerns the whole file.
  std::string place;
  // Rows and columns in messages count from 1, in the records from 0: first column 3 and last
  // column 1 are reported as 4 and 2. Sizes leave out the 4-byte header. A MULRK of columns 0 to 4
  // should have 6 + 5 * 6 = 36 bytes, while the one given has 12.
  std::string problem;
};

class XlsBadRecords : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(XlsBadRecords, AreRefusedNamingTheRecord) {
  const BadRecordCase& c = GetParam();
  try {
    const auto workbook = OpenXlsWorkbook(c.file, "bad.xls");
    // Opening and scanning share one try block, because damage in the globals can show on opening
    // and damage in a sheet's cells only when that sheet is read. All the sheets are scanned, each
    // with a callback that ignores its rows.
    for (std::size_t sheet = 0; sheet < workbook->sheet_names().size(); ++sheet) {
      workbook->scan_sheet(sheet, 256, [](const RowView&) {});
    }
    // Reached only if nothing was thrown. A damaged file that reads quietly is a failure, whatever
    // its cells were.
    ADD_FAILURE() << "read without an error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::Read) << "not a read error";
    EXPECT_EQ(error.file(), "bad.xls") << "the error names another file";
    // The place is checked apart from the problem, so an error with the right words but tied to
    // the wrong record still fails.
    EXPECT_EQ(error.place(), c.place) << "the error names another place";
    EXPECT_EQ(error.problem(), c.problem) << "the problem is worded wrongly";
  }
}

// The globals' BOF is 20 bytes in BIFF8 and a BOUNDSHEET of "Data" 16, then the globals' EOF: a
// sheet's BOF lies at 40 and its first record at 60.
constexpr const char* kFirstCellPlace = " record at offset 60";

// Takes bytes off the end, where the sheet's EOF record lies. Its header is all of its 4 bytes: a
// cut of 2 leaves half a header, and a cut of 4 ends the stream cleanly at a record boundary with
// the EOF gone, which is a different error. The cut must not be larger than the vector, or the
// subtraction wraps around.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t cut) {
  bytes.resize(bytes.size() - cut);
  return bytes;
}

// A stream of a single BOF record, 8 bytes with no container around it. For the oldest formats the
// id alone tells the version (0x0009, 0x0209, 0x0409); with the id 0x0809 the version field
// decides, which is how 0x0400 there comes to be reported as unknown.
std::vector<std::uint8_t> RawBof(std::uint16_t id, std::uint16_t version) {
  RecordBytes bytes;
  // The length of 4 covers exactly the two 16-bit fields after it, so the record itself is whole
  // and the refusal is about its version.
  bytes.u16(id).u16(4).u16(version).u16(0x0010);
  return bytes.data;
}

// Used for the size limit: 64 * 2^20 + 1 = 67,108,865 bytes, one more than allowed. The expected
// error is about the size and has no place, so the size has to be checked before the content is
// looked at.
std::vector<std::uint8_t> Filled(std::size_t size) { return std::vector<std::uint8_t>(size, 0x09); }

// The files are built when the list of cases is made, not when a case runs, so the one over 64 MiB
// is held in memory along with the rest. Two of the SST cases differ only in where the table
// stops: inside a string's characters, or inside the header of the next string.
INSTANTIATE_TEST_SUITE_P(
    XlsReader, XlsBadRecords,
    ::testing::Values(
        BadRecordCase{"a bare BIFF2 stream", RawBof(0x0009, 0x0002), "BOF record at offset 0",
                      "the file is an Excel 2.x worksheet (BIFF2), which this program does not read (Excel 5.0 and "
                      "later workbooks only)"},
        BadRecordCase{"a bare BIFF3 stream", RawBof(0x0209, 0x0000), "BOF record at offset 0",
                      "the file is an Excel 3.0 worksheet (BIFF3), which this program does not read (Excel 5.0 and "
                      "later workbooks only)"},
        BadRecordCase{"a bare BIFF4 stream", RawBof(0x0409, 0x0000), "BOF record at offset 0",
                      "the file is an Excel 4.0 worksheet (BIFF4), which this program does not read (Excel 5.0 and "
                      "later workbooks only)"},
        BadRecordCase{"an unknown BIFF version", RawBof(0x0809, 0x0400), "BOF record at offset 0",
                      "unknown BIFF version 0x0400 (expected 0x0500 or 0x0600)"},
        BadRecordCase{"a stream not starting with BOF",
                      CompoundFileBytes("Workbook", std::vector<std::uint8_t>{0x42, 0, 2, 0, 0xE4, 0x04}),
                      "CODEPAGE record at offset 0", "expected a BOF record"},
        BadRecordCase{"FILEPASS", OneSheet(kBiff8, {{biff::kFilePassId, Bytes().u16(0).u16(0x1234).u16(0x5678)}}, {}),
                      "", "the workbook is password-protected"},
        BadRecordCase{"a record running past the stream's end",
                      Cut(BiffStream(kBiff8, {}, {{"Data", 0, 0x0010, {}}}), 2), "offset 60",
                      "a record header is cut off by the stream's end (2 of 4 bytes)"},
        BadRecordCase{"a NUMBER record too short", OneSheet(kBiff8, {}, {{biff::kNumberId, Cell(0, 0).u32(0)}}),
                      std::string("NUMBER") + kFirstCellPlace, "the record holds 10 bytes, expected at least 14"},
        BadRecordCase{"a MULRK record whose last column does not match its cells",
                      OneSheet(kBiff8, {}, {{biff::kMulRkId, Bytes().u16(0).u16(0).u16(15).u32(2).u16(4)}}),
                      std::string("MULRK") + kFirstCellPlace, "the record holds 12 bytes, expected 36"},
        BadRecordCase{"a MULRK record ending before it starts",
                      OneSheet(kBiff8, {}, {{biff::kMulRkId, Bytes().u16(0).u16(3).u16(15).u32(2).u16(1)}}),
                      std::string("MULRK") + kFirstCellPlace, "the last column (2) comes before the first (4)"},
        BadRecordCase{"a LABELSST index past the table", OneSheet(kBiff8, {}, {{biff::kLabelSstId, Cell(0, 0).u32(0)}}),
                      std::string("LABELSST") + kFirstCellPlace + ", cell A1",
                      "shared-string index 0 is out of range (the table has 0)"},
        BadRecordCase{"a cell past the last column", OneSheet(kBiff8, {}, {{biff::kNumberId, Cell(0, 256).f64(1)}}),
                      std::string("NUMBER") + kFirstCellPlace, "column 257 lies past the sheet's last column (256)"},
        BadRecordCase{
            "a text result without its STRING record",
            OneSheet(kBiff8, {},
                     {{biff::kFormulaId, Cell(0, 0).u8(0).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                      {biff::kNumberId, Cell(1, 0).f64(1)}}),
            std::string("FORMULA") + kFirstCellPlace,
            "the formula's text result has no STRING record after it (found NUMBER record at offset 86)"},
        BadRecordCase{"an unknown formula result type",
                      OneSheet(kBiff8, {}, {{biff::kFormulaId, Cell(0, 0).u8(7).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF)}}),
                      std::string("FORMULA") + kFirstCellPlace, "unknown formula result type 7"},
        BadRecordCase{"an unknown error code", OneSheet(kBiff8, {}, {{biff::kBoolErrId, Cell(0, 0).u8(0x99).u8(1)}}),
                      std::string("BOOLERR") + kFirstCellPlace, "unknown error code 153"},
        BadRecordCase{"a boolean of 2", OneSheet(kBiff8, {}, {{biff::kBoolErrId, Cell(0, 0).u8(2).u8(0)}}),
                      std::string("BOOLERR") + kFirstCellPlace, "a boolean of 2, expected 0 or 1"},
        BadRecordCase{"a lone surrogate in a LABEL",
                      OneSheet(kBiff8, {}, {{biff::kLabelId, Cell(0, 0).text16(u"a\xDC00")}}),
                      std::string("LABEL") + kFirstCellPlace, "a text holds an unpaired UTF-16 surrogate"},
        BadRecordCase{"a LABEL longer than its record",
                      OneSheet(kBiff8, {}, {{biff::kLabelId, Cell(0, 0).u16(9).u8(1).utf16(u"ab")}}),
                      std::string("LABEL") + kFirstCellPlace,
                      "the text claims 9 characters of 2 bytes, the record holds 4 bytes for them"},
        BadRecordCase{"an SST string cut off in its CONTINUE record",
                      SharedStrings(1, {SstHeader(1).u16(6).u8(0).raw("ab"), Bytes().u8(0).raw("cd")}),
                      "CONTINUE record at offset 37, shared string 1", "the shared-string table is cut off"},
        BadRecordCase{"a cell past the strings of an SST that claims more",
                      SharedStrings(2, {SstHeader(7668).u16(1).u8(0).raw("a")}),
                      "LABELSST record at offset 90, cell A2",
                      "shared-string index 1 is out of range (the table has 1)"},
        BadRecordCase{"an SST whose records end inside a string's header",
                      SharedStrings(1, {SstHeader(2).u16(1).u8(0).raw("a").u16(1)}),
                      "SST record at offset 20, shared string 2", "the shared-string table is cut off"},
        BadRecordCase{"a BIFF5 code page glibc lacks", OneSheet(kBiff5, {CodePage(720)}, {}),
                      "CODEPAGE record at offset 12", "code page 720 is not supported"},
        BadRecordCase{"a BIFF5 text with a byte its code page leaves undefined",
                      OneSheet(kBiff5, {CodePage(1252)}, {{biff::kLabelId, Cell(0, 0).u16(1).raw("\x81")}}),
                      "LABEL record at offset 49", "a text does not read in the workbook's code page 1252"},
        BadRecordCase{"a sheet without EOF", Cut(BiffStream(kBiff8, {}, {{"Data", 0, 0x0010, {}}}), 4), "sheet 'Data'",
                      "the sheet ends without an EOF record"},
        BadRecordCase{"a file over 64 MiB", Filled((std::size_t{64} << 20) + 1), "",
                      "the file is larger than 64 MiB (67108865 bytes): no CPI table or report is that large"}),
    testing::NamedByWhat());

}  // namespace
}  // namespace parvane
