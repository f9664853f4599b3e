// SPDX-License-Identifier: MIT
#include "workbook/xls/xls_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"
#include "workbook/xls/biff8_record_writer.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/xls_writer.h"

namespace parvane {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A byte-for-byte copy over the iterator range, so zero bytes inside a workbook do not end the
// string. It bridges the writers here, which give byte vectors, and WriteFile, which is handed a
// string.
std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Rows as read: each row's cells, numbers and texts kept apart.
struct ReadSheet {
  // The vector's index is the sheet's row number, since empty rows are kept as empty vectors and
  // Scan checks that no index is skipped.
  std::vector<std::vector<CellValue>> rows;
  // What scan_sheet returned, kept beside the rows because it may be wider than the longest row
  // when a column limit cuts them.
  SheetExtent extent;
};

// Collects a whole sheet through the streaming callback, so that tests can compare it with one
// EXPECT_EQ.
ReadSheet Scan(Workbook& workbook, std::size_t sheet, std::size_t column_limit) {
  ReadSheet read;
  read.extent = workbook.scan_sheet(sheet, column_limit, [&](const RowView& row) {
    // The number of rows gathered so far is the only index the next row may have, so a skipped,
    // repeated or swapped row fails here. In the sample sheet the empty row 2 must therefore be
    // delivered too, between rows 1 and 3.
    EXPECT_EQ(row.index, read.rows.size()) << "rows came out of order";
    std::vector<CellValue> cells;
    // Each view is turned into a CellValue while the callback still runs, so nothing gathered here
    // depends on a RowView after its call returns.
    for (const CellView& cell : row.cells) cells.push_back(cell.to_value());
    read.rows.push_back(std::move(cells));
  });
  return read;
}

// Builds the "Data" sheet with its gaps on purpose: row 0 skips column 2, row 2 has no cells, and
// row 3 starts at column 1. Its extent is therefore 4 rows by 4 columns, and kWholeRows must
// change along with any cell written here.
std::vector<std::uint8_t> SampleWorkbook(bool with_second_sheet) {
  XlsWriter writer;
  const auto data = writer.AddSheet("Data");
  writer.Write(data, 0, 0, "year");
  writer.Write(data, 0, 1, "CPI");
  writer.Write(data, 0, 3, "note");
  writer.Write(data, 1, 0, 2019);
  // Written as a text although it looks like a number. The expected rows hold CellValue("1.9") as
  // a text too, so a reader that converted it would fail the comparison.
  writer.Write(data, 1, 1, "1.9");
  writer.Write(data, 3, 1, -0.4);
  if (with_second_sheet) {
    const auto other = writer.AddSheet("Other");
    // 300 rows of 20 columns make 6,000 cells but only 20 different texts, since the text depends
    // on the column alone. The sheet also makes the file long enough for the truncation case to
    // cut it in half well past its header.
    for (std::uint32_t row = 0; row < 300; ++row) {
      for (std::uint16_t column = 0; column < 20; ++column)
        writer.Write(other, row, column, "other " + std::to_string(column));
    }
  }
  return writer.Bytes();
}

struct ColumnLimitCase {
  const char* what;
  // Passed on to scan_sheet as a count of columns, not a last index: a limit of 2 leaves columns 0
  // and 1.
  std::size_t column_limit;
  // The rows expected after the cut. Gaps before a row's last cell stand as empty texts, while a
  // row without cells is an empty vector.
  std::vector<std::vector<CellValue>> rows;
};

// The sample sheet's rows, each whole.
const std::vector<std::vector<CellValue>> kWholeRows = {
    {CellValue("year"), CellValue("CPI"), CellValue(""), CellValue("note")},
    {CellValue(2019), CellValue("1.9")},
    {},
    {CellValue(""), CellValue(-0.4)}};

class XlsReaderColumnLimit : public ::testing::TestWithParam<ColumnLimitCase> {};

// Rows end at their last cell, cut at the column limit; the extent counts the widest row whatever
// the limit.
TEST_P(XlsReaderColumnLimit, CutsRowsButNotTheExtent) {
  const ColumnLimitCase& c = GetParam();
  TempDir folder;
  WriteFile(folder / "cpi.xls", AsString(SampleWorkbook(false)));
  const auto workbook = OpenXlsWorkbook(folder / "cpi.xls");
  // An ASSERT rather than an EXPECT, because the scan below reads sheet 0 and means nothing if the
  // list of sheets is wrong.
  ASSERT_EQ(workbook->sheet_names(), std::vector<std::string>{"Data"});
  const ReadSheet read = Scan(*workbook, 0, c.column_limit);
  EXPECT_EQ(read.rows, c.rows) << c.what << ": the cells read differ";
  // Rows 0 to 3 make 4, so the empty row 2 counts as well.
  EXPECT_EQ(read.extent.row_count, 4u) << c.what << ": wrong row count";
  // The note in column 3 makes the width 3 + 1 = 4, even in the case with a limit of 1, where the
  // rows read have at most one cell.
  EXPECT_EQ(read.extent.column_count, 4u) << c.what << ": the extent depends on the column limit";
}

// The limits go from far past the widest row (256) through exactly its width (4) down to cuts
// inside it. With a limit of 1, row 3 comes out as one empty text and not as an empty row: its
// cell in column 1 is cut off, but the gap before it stays. Row 2 is empty under each limit.
INSTANTIATE_TEST_SUITE_P(
    Table, XlsReaderColumnLimit,
    ::testing::Values(ColumnLimitCase{"past every row", 256, kWholeRows},
                      ColumnLimitCase{"at the widest row's width", 4, kWholeRows},
                      ColumnLimitCase{"two columns",
                                      2,
                                      {{CellValue("year"), CellValue("CPI")},
                                       {CellValue(2019), CellValue("1.9")},
                                       {},
                                       {CellValue(""), CellValue(-0.4)}}},
                      ColumnLimitCase{"one column", 1, {{CellValue("year")}, {CellValue(2019)}, {}, {CellValue("")}}}),
    testing::NamedByWhat{});

// Compares the same first sheet read from two files, one of which has a large sheet after it. The
// order of scans on the second file matters: sheet 0, then sheet 1, then sheet 0 again, so that
// anything a scan left behind in the workbook would show in the last one.
TEST(XlsReader, SecondSheetDoesNotChangeWhatTheFirstReads) {
  TempDir folder;
  WriteFile(folder / "one.xls", AsString(SampleWorkbook(false)));
  WriteFile(folder / "two.xls", AsString(SampleWorkbook(true)));
  const auto one = OpenXlsWorkbook(folder / "one.xls");
  const auto two = OpenXlsWorkbook(folder / "two.xls");
  // The parentheses around the vector are needed, because the preprocessor would otherwise split
  // the macro's arguments at the comma between the braces.
  EXPECT_EQ(two->sheet_names(), (std::vector<std::string>{"Data", "Other"})) << "sheet names differ";
  const ReadSheet first = Scan(*one, 0, 256);
  const ReadSheet again = Scan(*two, 0, 256);
  EXPECT_EQ(again.rows, first.rows) << "the second sheet changed the first sheet's cells";
  EXPECT_EQ(Scan(*two, 1, 256).extent.row_count, 300u) << "the second sheet did not read";
  // A repeated scan must give the same rows, although sheet 1 was read in between.
  EXPECT_EQ(Scan(*two, 0, 256).rows, first.rows) << "reading the second sheet changed the first";
  // Indexes count from 0, so 2 is the first one past the two sheets. The refusal must be a
  // FileError; another exception type fails the test.
  EXPECT_THROW(two->scan_sheet(2, 256, [](const RowView&) {}), FileError) << "read a sheet that does not exist";
}

// The container is well formed and its stream holds real BIFF records, but the stream is named
// "Other". The refusal can therefore only come from the lookup by name, which is what the "not a
// BIFF workbook" case wants to reach.
std::vector<std::uint8_t> CompoundFileWithoutWorkbookStream() {
  biff::Stream stream;
  biff::AppendBof(stream, biff::SubstreamType::kGlobals);
  biff::AppendEof(stream);
  return CompoundFileBytes("Other", stream);
}

// A one-sheet workbook made record by record whose column A holds `strings`, a shared string a
// row; a locked one has FILEPASS right after the globals' BOF, as a password-protected file does.
enum class Lock { None, Password };
// Writes the globals first and the sheet after them, as two substreams of one stream, each from
// its BOF to its EOF. Row i of column A refers to string i, so the number of strings must fit the
// 16-bit count and row.
std::vector<std::uint8_t> WorkbookOfSharedStrings(const std::vector<std::u16string>& strings, Lock lock = Lock::None) {
  biff::Stream stream;
  biff::AppendBof(stream, biff::SubstreamType::kGlobals);
  if (lock == Lock::Password) biff::AppendFilePass(stream, 0x1234, 0x5678);
  biff::AppendStandardGlobals(stream);
  // The sheet's position is not known yet, so the BOUNDSHEET record is written first and the place
  // of its position field is kept for the patch below.
  const auto position_at = biff::AppendBoundSheet(stream, u"Data");
  const auto count = static_cast<std::uint16_t>(strings.size());
  // AppendSst reports where it put the strings, and AppendExtSst needs those places, so the two
  // calls must stay in this order with nothing inserted between them.
  const auto places = biff::AppendSst(stream, strings, count);
  biff::AppendExtSst(stream, places);
  biff::AppendEof(stream);
  // Done right after the globals' EOF, when the stream's size is exactly the offset at which the
  // sheet's BOF is about to be written. A record appended in between would make the stored
  // position wrong.
  biff::PatchBoundSheetPosition(stream, position_at, static_cast<std::uint32_t>(stream.size()));
  biff::AppendBof(stream, biff::SubstreamType::kWorksheet);
  // The ends are one past the last: rows 0 to count - 1 and column 0 alone.
  biff::AppendDimensions(stream, 0, count, 0, 1);
  for (std::uint16_t row = 0; row < count; ++row) biff::AppendLabelSst(stream, row, 0, row);
  biff::AppendWindow2(stream, true);
  biff::AppendEof(stream);
  return CompoundFileBytes("Workbook", stream);
}

// Such a workbook of "year" and "abcdef", with the SST record's last `cut` bytes left out, so its
// last text claims more characters than the table holds.
std::vector<std::uint8_t> WorkbookWithCutSharedString(std::size_t cut) {
  // The cut shortens both the SST record's bytes and the length in its header, so the records
  // after it still line up and only the table's content is damaged. With one byte a character,
  // "abcdef" takes 3 bytes of header and 6 of text: a cut of 3 leaves three characters, a cut of 8
  // leaves one byte of the header. The cut must not exceed the record's length.
  biff::Stream stream;
  biff::AppendBof(stream, biff::SubstreamType::kGlobals);
  biff::AppendStandardGlobals(stream);
  const auto position_at = biff::AppendBoundSheet(stream, u"Data");
  // The offset of the SST record's own header, taken just before it is appended: its id is at +0
  // and its length at +2.
  const std::size_t sst_at = stream.size();
  const std::vector<std::u16string> strings = {u"year", u"abcdef"};
  biff::AppendSst(stream, strings, 2);
  // The length is little-endian, and the shift binds tighter than the OR, so this reads as low
  // byte | (high byte << 8).
  const std::size_t length = stream[sst_at + 2] | stream[sst_at + 3] << 8;
  stream[sst_at + 2] = static_cast<std::uint8_t>(length - cut);
  stream[sst_at + 3] = static_cast<std::uint8_t>((length - cut) >> 8);
  // Reckoned from the length before the cut, since the bytes to remove are the last ones of the
  // record as it was written.
  const auto sst_end = static_cast<std::ptrdiff_t>(sst_at + biff::kRecordHeaderSize + length);
  stream.erase(stream.begin() + sst_end - static_cast<std::ptrdiff_t>(cut), stream.begin() + sst_end);
  biff::AppendEof(stream);
  // The position is taken after the erase; measured earlier, it would be too large by the bytes
  // cut. The place to patch has not moved, because the BOUNDSHEET record lies before the SST.
  biff::PatchBoundSheetPosition(stream, position_at, static_cast<std::uint32_t>(stream.size()));
  biff::AppendBof(stream, biff::SubstreamType::kWorksheet);
  biff::AppendDimensions(stream, 0, 1, 0, 1);
  // The cell refers to string 1, the one that was cut, and not to the intact "year".
  biff::AppendLabelSst(stream, 0, 0, 1);
  biff::AppendWindow2(stream, true);
  biff::AppendEof(stream);
  // Zeros after the sheet's EOF bring the stream to at least 4,096 bytes. The maximum keeps resize
  // from shortening a stream that is longer already.
  stream.resize(std::max<std::size_t>(stream.size(), 4096));
  return CompoundFileBytes("Workbook", stream);
}

// A one-sheet workbook whose sheet holds these DIMENSION records (first row, row end, first
// column, column end), then a cell inside the first.
std::vector<std::uint8_t> WorkbookWithDimensions(const std::vector<std::array<std::uint32_t, 4>>& dimensions) {
  // The claims are 32-bit so that a case can give rows past the 65,536 of a BIFF8 sheet. The
  // columns are narrowed to 16 bits on writing, so a claim such as 0x9999 still fits.
  biff::Stream stream;
  biff::AppendBof(stream, biff::SubstreamType::kGlobals);
  biff::AppendStandardGlobals(stream);
  const auto position_at = biff::AppendBoundSheet(stream, u"Data");
  biff::AppendEof(stream);
  biff::PatchBoundSheetPosition(stream, position_at, static_cast<std::uint32_t>(stream.size()));
  biff::AppendBof(stream, biff::SubstreamType::kWorksheet);
  for (const auto& [first_row, row_end, first_column, column_end] : dimensions) {
    biff::AppendDimensions(stream, first_row, row_end, static_cast<std::uint16_t>(first_column),
                           static_cast<std::uint16_t>(column_end));
  }
  // Row and column count from 0, so this is cell B2. It lies inside the claim {0, 10, 0, 2}, and
  // the extent expected for this sheet is 2 rows by 2 columns, from the cell and not from the
  // claims.
  biff::AppendNumber(stream, 1, 1, 2.5);
  biff::AppendWindow2(stream, true);
  biff::AppendEof(stream);
  return CompoundFileBytes("Workbook", stream);
}

// A written workbook whose directory entries claim names of 65,535 bytes in their 64-byte field.
std::string DirectoryNameLongerThanItsField() {
  // Finds the directory through the compound file's header and overwrites the name length of its
  // first two entries, the root and the workbook stream. The names themselves stay as written.
  std::string bytes = AsString(SampleWorkbook(false));
  constexpr std::size_t kDirectorySectorAt = 0x30;
  constexpr std::size_t kSectorSize = 512;
  constexpr std::size_t kEntrySize = 128;
  constexpr std::size_t kNameLengthAt = 0x40;
  // Takes the low 16 bits of the directory's first sector number, enough for a file this small.
  // The casts to unsigned char keep bytes of 0x80 and up from being sign-extended into the higher
  // bits.
  const auto sector = static_cast<unsigned char>(bytes.at(kDirectorySectorAt)) |
                      static_cast<unsigned char>(bytes.at(kDirectorySectorAt + 1)) << 8;
  // The header fills the first 512 bytes and sector 0 comes after it, hence the + 1: sector 3, for
  // example, starts at 4 * 512 = 2048.
  const std::size_t directory = (static_cast<std::size_t>(sector) + 1) * kSectorSize;
  for (std::size_t entry = 0; entry < 2; ++entry) {
    // Two bytes of 0xFF read as 65,535 in the little-endian length field.
    bytes.at(directory + entry * kEntrySize + kNameLengthAt) = '\xff';
    bytes.at(directory + entry * kEntrySize + kNameLengthAt + 1) = '\xff';
  }
  return bytes;
}

struct BadInputCase {
  // Added to each expectation's message, because one test runs through all the cases in a loop and
  // the failure has to say which one it was.
  const char* what;
  std::function<std::string()> content;  // nothing written when it returns "<missing>"
  // Compared with FileError::problem() as a whole, so a change to the wording of an error has to
  // be made here as well.
  const char* problem;
};

// A compound file laid out otherwise than this program's own: here one sector of zeros more.
TEST(XlsReader, ReadsTheCellsOfAnotherWritersCompoundFile) {
  TempDir folder;
  WriteFile(folder / "ours.xls", AsString(SampleWorkbook(false)));
  // One whole sector of 512 zeros is appended, so the file's length stays a multiple of the sector
  // size and nothing before it moves.
  WriteFile(folder / "other.xls", AsString(SampleWorkbook(false)) + std::string(512, '\0'));
  const auto ours = OpenXlsWorkbook(folder / "ours.xls");
  const auto other = OpenXlsWorkbook(folder / "other.xls");
  EXPECT_EQ(Scan(*other, 0, 256).rows, Scan(*ours, 0, 256).rows) << "another layout read other cells";
}

// Workbooks at the edges of what a reader may trust: long texts over two to four SST records,
// sheets whose DIMENSION records claim every cell or contradict each other.
struct LargeClaimCase {
  const char* what;
  std::function<std::vector<std::uint8_t>()> content;
  // Counts from 0, as do the row and column after it, while the two counts at the end of the
  // struct are sizes: a cell in row 65535 goes with a row_count of 65536.
  std::size_t sheet;
  std::size_t row;
  std::size_t column;
  // The value expected at that one place; the rest of the sheet is not compared.
  CellValue cell;
  std::size_t row_count;
  std::size_t column_count;
};

class XlsLargeClaims : public ::testing::TestWithParam<LargeClaimCase> {};

// Repeats a whole piece and not a single char, because the letter used takes two bytes in UTF-8:
// 6,000 of them give a text of 12,000 bytes.
std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Writes the same cell into each of the sheets, named from Sheet1 on. One cell far down is enough
// to make a sheet claim a huge area: row 65535 and column 255 give 65,536 by 256 with a single
// value stored.
std::vector<std::uint8_t> OneCellWorkbook(std::size_t sheets, std::uint32_t row, std::uint16_t column, CellValue cell) {
  XlsWriter writer;
  for (std::size_t i = 0; i < sheets; ++i)
    writer.Write(writer.AddSheet("Sheet" + std::to_string(i + 1)), row, column, cell);
  return writer.Bytes();
}

// clang-format off
const LargeClaimCase kLargeClaimCases[] = {
    {"a two-byte text over two SST records",
     [] { return WorkbookOfSharedStrings({u"year", std::u16string(6000, u'\u0436')}); }, 0, 1, 0,
     CellValue(Repeated("\u0436", 6000)), 2, 1},
    {"a one-byte text over three SST records", [] { return OneCellWorkbook(1, 0, 0, std::string(20000, 'a')); }, 0, 0, 0,
     CellValue(std::string(20000, 'a')), 1, 1},
    {"a two-byte text over three SST records",
     [] { return WorkbookOfSharedStrings({u"year", std::u16string(9000, u'\u0436')}); }, 0, 1, 0,
     CellValue(Repeated("\u0436", 9000)), 2, 1},
    {"a text of the most characters a cell holds", [] { return OneCellWorkbook(1, 0, 0, std::string(32767, 'z')); }, 0, 0,
     0, CellValue(std::string(32767, 'z')), 1, 1},
    {"a sheet claiming 65,536 rows of 17 columns", [] { return OneCellWorkbook(1, 65535, 16, 1.0); }, 0, 65535, 16,
     CellValue(1.0), 65536, 17},
    {"the second of two sheets claiming every BIFF8 cell", [] { return OneCellWorkbook(2, 65535, 255, 2.0); }, 1, 65535,
     255, CellValue(2.0), 65536, 256},
    {"a sheet with two contradicting DIMENSION records",
     [] { return WorkbookWithDimensions({{0, 10, 0, 2}, {65541, 0x99980F00, 0x9999, 0x9999}}); }, 0, 1, 1, CellValue(2.5),
     2, 2},
};
// clang-format on

TEST_P(XlsLargeClaims, ReadsTheCellsTheFileHolds) {
  // A BIFF8 record holds at most 8,224 bytes of data, which explains the lengths in the table:
  // 6,000 two-byte characters are 12,000 bytes and need two records, while 20,000 bytes or 9,000
  // two-byte characters need three.
  const LargeClaimCase& c = GetParam();
  TempDir folder;
  WriteFile(folder / "large.xls", AsString(c.content()));
  const auto workbook = OpenXlsWorkbook(folder / "large.xls");
  CellValue read;
  // Keeps only the wanted cell instead of gathering rows as Scan does, since some of these sheets
  // have 65,536 of them. The limit of 256 still reaches the last column, 255.
  const SheetExtent extent = workbook->scan_sheet(c.sheet, 256, [&](const RowView& row) {
    if (row.index == c.row) read = row.cell(c.column).to_value();
  });
  EXPECT_EQ(read, c.cell) << "the cell read differs";
  // For the contradicting DIMENSION records this must be 2, from the cell in row 1, although the
  // first record claims 10 rows and the second far more.
  EXPECT_EQ(extent.row_count, c.row_count) << "wrong row count";
  EXPECT_EQ(extent.column_count, c.column_count) << "wrong column count";
}

INSTANTIATE_TEST_SUITE_P(XlsReader, XlsLargeClaims, ::testing::ValuesIn(kLargeClaimCases), testing::NamedByWhat());

TEST(XlsReader, BadInputIsRefusedWithAReadableProblem) {
  const std::vector<BadInputCase> cases = {
      {"a missing file", [] { return std::string("<missing>"); }, "the file does not exist"},
      {"zero bytes", [] { return std::string(); }, "the file is empty"},
      {"a text file", [] { return std::string(2000, 'x'); }, "not a compound file"},
      {"a truncated compound file",
       [] {
         // The file is cut in the middle, so its header is whole but sectors it refers to are
         // gone. The numbers 168 and 85 in the message follow from the size and layout of the
         // two-sheet sample, so they change when SampleWorkbook or the writer's layout does.
         const auto bytes = SampleWorkbook(true);
         return AsString(bytes).substr(0, bytes.size() / 2);
       },
       "corrupt compound file: sector 168 lies past the file's end (85 sectors)"},
      {"a compound file without a Workbook stream", [] { return AsString(CompoundFileWithoutWorkbookStream()); },
       "not a BIFF workbook"},
      {"a password-protected workbook", [] { return AsString(WorkbookOfSharedStrings({u"secret"}, Lock::Password)); },
       "the workbook is password-protected"},
      // A name is read only as far as its field, whatever length the entry claims.
      {"a directory name longer than its field", DirectoryNameLongerThanItsField, "not a BIFF workbook"},
      // A text's count is not trusted past the table's records (found by fuzz_xls).
      {"an SST text running past the table's end", [] { return AsString(WorkbookWithCutSharedString(3)); },
       "the shared-string table is cut off"},
      {"an SST text header cut off", [] { return AsString(WorkbookWithCutSharedString(8)); },
       "the shared-string table is cut off"},
  };
  for (const BadInputCase& c : cases) {
    // A fresh folder for each case, so that the missing file is really missing and not left over
    // from the case before.
    TempDir folder;
    const auto path = folder / "bad.xls";
    const std::string content = c.content();
    if (content != "<missing>") WriteFile(path, content);
    try {
      // Opening alone must fail, with no sheet scanned. For the cut shared strings this means that
      // the table is checked when the workbook is opened.
      OpenXlsWorkbook(path);
      ADD_FAILURE() << c.what << ": read without an error";
    } catch (const FileError& error) {
      // Only a FileError is caught, so another exception ends the test and the cases after it do
      // not run.
      EXPECT_EQ(error.kind(), FileError::Kind::Read) << c.what << ": not a read error";
      EXPECT_EQ(error.file(), path) << c.what << ": the error names another file";
      EXPECT_EQ(error.problem(), c.problem) << c.what << ": the problem is worded wrongly";
    }
  }
}

// Opened as a file, a folder once failed as one that "cannot be read".
TEST(XlsReader, AFolderIsRefusedAsOne) {
  TempDir folder;
  try {
    // The folder exists and is empty, so neither "does not exist" nor "is empty" would describe
    // it; the message has to name what it is.
    OpenXlsWorkbook(folder.path());
    ADD_FAILURE() << "a folder was read";
  } catch (const FileError& error) {
    EXPECT_EQ(error.problem(), "it is a folder, not a workbook") << "the problem is worded wrongly";
  }
}

// The written workbook with some of its compound-file bytes changed: `change` gets the bytes, the
// directory's offset and the FAT's offset.
using CompoundChange = std::function<void(std::string& bytes, std::size_t directory, std::size_t fat)>;

// Starts from an intact workbook and hands over the two offsets most changes need, so that a case
// touches a few bytes and everything else in the file still holds together.
std::string ChangedCompoundFile(const CompoundChange& change) {
  std::string bytes = AsString(SampleWorkbook(false));
  // Reads a little-endian 32-bit value. Each byte goes through unsigned char first, or one of 0x80
  // and up would be sign-extended and spoil the bits above it.
  const auto get32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return value;
  };
  constexpr std::size_t kSectorSize = 512;
  const std::size_t directory = (std::size_t{get32(0x30)} + 1) * kSectorSize;
  // 0x4C is the first entry of the header's list of FAT sectors, and so the sector in which the
  // FAT begins. As with the directory, sector n starts at (n + 1) * 512.
  const std::size_t fat = (std::size_t{get32(0x4C)} + 1) * kSectorSize;
  // Both offsets are computed before the change, which may therefore overwrite the header or
  // shorten the file, as the case that resizes it to 100 bytes does.
  change(bytes, directory, fat);
  return bytes;
}

// The counterpart of get32, lowest byte first: 4000, which is 0xFA0, is stored as A0 0F 00 00. An
// offset past the end throws from at() instead of writing outside the string.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
}

struct DamagedCompoundCase {
  const char* what;
  // Within a directory entry, offset 68 names the left sibling, 72 the right one, and 120 holds
  // the stream's size. Writing 1 at 68 of entry 1 makes the entry its own sibling, hence "in the
  // tree twice".
  CompoundChange change;
  // The expected FileError::place(): the header, the directory or a stream by its name.
  const char* place;
  const char* problem;
};

class XlsDamagedCompoundFiles : public ::testing::TestWithParam<DamagedCompoundCase> {};

TEST_P(XlsDamagedCompoundFiles, AreRefusedSayingWhatDoesNotHoldTogether) {
  const DamagedCompoundCase& c = GetParam();
  const std::string bytes = ChangedCompoundFile(c.change);
  try {
    // This overload reads from memory, so no folder is needed. The span only points into the
    // bytes, which therefore live in a local for the whole call.
    OpenXlsWorkbook(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "damaged.xls");
    ADD_FAILURE() << "read without an error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.place(), c.place) << "the error names another place";
    EXPECT_EQ(error.problem(), c.problem) << "the problem is worded wrongly";
  }
}

// Entries of the directory: 128 bytes each, the root first, then the workbook stream.
constexpr std::size_t kEntry = 128;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    XlsReader, XlsDamagedCompoundFiles,
    ::testing::Values(
        DamagedCompoundCase{"a header cut off", [](std::string& b, std::size_t, std::size_t) { b.resize(100); }, "header",
                            "corrupt compound file: the header is cut off"},
        DamagedCompoundCase{"a big-endian mark", [](std::string& b, std::size_t, std::size_t) { b.at(0x1C) = '\xff'; b.at(0x1D) = '\xfe'; },
                            "header", "corrupt compound file: no byte-order mark"},
        DamagedCompoundCase{"sectors of 1 KiB", [](std::string& b, std::size_t, std::size_t) { b.at(0x1E) = 10; }, "header",
                            "corrupt compound file: a sector size of 2^10 bytes (expected 2^9 or 2^12)"},
        DamagedCompoundCase{"more FAT sectors than the file holds",
                            [](std::string& b, std::size_t, std::size_t) { Put32(b, 0x2C, 1000); }, "header",
                            "corrupt compound file: more FAT sectors than the file holds"},
        DamagedCompoundCase{"a directory chain looping",
                            [](std::string& b, std::size_t directory, std::size_t fat) {
                              // Turns the offset back into a sector number, the reverse of (sector
                              // + 1) * 512: an offset of 1536 gives sector 2.
                              const auto sector = static_cast<std::uint32_t>(directory / 512 - 1);
                              // A FAT entry takes 4 bytes and names the sector that follows its
                              // own in a chain. Naming itself, the directory's first sector is
                              // followed by itself for ever, the shortest loop there can be.
                              Put32(b, fat + 4 * sector, sector);
                            },
                            "directory", "corrupt compound file: the sector chain loops"},
        DamagedCompoundCase{"a directory tree holding an entry twice",
                            [](std::string& b, std::size_t directory, std::size_t) { Put32(b, directory + kEntry + 68, 1); },
                            "directory", "corrupt compound file: entry 1 is in the tree twice"},
        DamagedCompoundCase{"a tree naming an entry past the directory",
                            [](std::string& b, std::size_t directory, std::size_t) { Put32(b, directory + kEntry + 72, 4000); },
                            "directory", "corrupt compound file: entry 4000 does not exist"},
        DamagedCompoundCase{"a stream longer than the file",
                            [](std::string& b, std::size_t directory, std::size_t) { Put32(b, directory + kEntry + 120, 0x7FFFFFFF); },
                            "stream 'Workbook'", "corrupt compound file: the stream claims 2147483647 bytes, more than the file holds"}),
    testing::NamedByWhat());
// clang-format on

}  // namespace
}  // namespace parvane
