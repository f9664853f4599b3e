// SPDX-License-Identifier: MIT
// The sheet's rows and the shared strings as the fast paths read them, against the tokenizer's
// way: the same rows, the same strings, the same errors, however the bytes arrive.
#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/lending_source.h"
#include "tests/support/case_name.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/inflate_stream.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_scan.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane {
namespace {

// The reader takes common rows and cells straight from the buffer and leaves the rest to the
// tokenizer; workers may read rows ahead in blocks. Each case is read in ways that must agree:
// as written (the fast way where it applies), with every element prefixed (x:row, x:c, ...
// always take the tokenizer), through a source of one byte per read (every cell cut at the
// buffer's end), and with workers over blocks so small that rows cross them.
// The rows (numbers written shortest-exact, so any difference in the double shows), the
// extent, or the error's place and problem, as one text.
std::string ScanOutcome(ByteSource& source, const ScanThreads& threads) {
  SharedStrings strings;
  strings.push_back("s0");
  strings.push_back("s1");
  std::string out;
  try {
    const SheetExtent extent = ScanWorksheet(
        source, strings, DateSystem::From1900, 7,
        [&](const RowView& row) {
          out += std::to_string(row.index) + ":";
          for (const CellView& cell : row.cells) {
            if (cell.is_number) {
              std::array<char, 32> text{};
              const auto written = std::to_chars(text.data(), text.data() + text.size(), cell.number);
              out += " " + std::string(text.data(), written.ptr);
            } else {
              out += " '" + std::string(cell.text) + "'";
            }
          }
          out += "\n";
        },
        "case.xlsx", "xl/worksheets/sheet1.xml", threads);
    out += "extent " + std::to_string(extent.row_count) + "x" + std::to_string(extent.column_count);
  } catch (const FileError& e) {
    out += "error " + e.place() + ": " + e.problem();
  }
  return out;
}

// The same part with the sheet's elements prefixed ("<x:row", "</x:c>", ...).
std::string Prefixed(std::string_view xml) {
  constexpr std::array<std::string_view, 6> kNames = {"row", "c", "v", "is", "t", "f"};
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    out.push_back(xml[i]);
    if (xml[i] != '<') continue;
    const std::size_t name = i + 1 + (i + 1 < xml.size() && xml[i + 1] == '/' ? 1 : 0);
    for (const std::string_view n : kNames) {
      const std::size_t after = name + n.size();
      if (xml.substr(name, n.size()) == n && after < xml.size() &&
          std::string_view(" \t\r\n>/").find(xml[after]) != std::string_view::npos) {
        out.append(xml.substr(i + 1, name - i - 1));
        out.append("x:");
        i = name - 1;
        break;
      }
    }
  }
  return out;
}

// The text with every "x:" taken out.
std::string Unprefixed(std::string text) {
  for (std::size_t at = text.find("x:"); at != std::string::npos; at = text.find("x:", at)) text.erase(at, 2);
  return text;
}

std::string Worksheet(const std::string& rows_xml) {
  return "<worksheet><sheetData>" + rows_xml + "</sheetData></worksheet>";
}

// Rows 1 to `count`, each with its own number in column A.
std::string NumberedRows(int count) {
  std::string rows;
  for (int row = 1; row <= count; ++row) {
    const std::string n = std::to_string(row);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
  }
  return rows;
}

// Scans with a row handler that throws std::runtime_error at the row `stop_at` places in.
void ScanLeftAt(ByteSource& source, std::size_t stop_at, const ScanThreads& threads) {
  const SharedStrings strings;
  std::size_t seen = 0;
  ScanWorksheet(
      source, strings, DateSystem::From1900, 7,
      [&](const RowView&) {
        if (seen++ == stop_at) throw std::runtime_error("left");
      },
      "case.xlsx", "xl/worksheets/sheet1.xml", threads);
}

struct FastPathCase {
  const char* what;
  const char* rows_xml;  // the inside of <sheetData>
  const char* outcome;   // as ScanOutcome writes it
};

class XlsxFastPath : public ::testing::TestWithParam<FastPathCase> {};

TEST_P(XlsxFastPath, ReadsAsTheTokenizerDoesWholeAndByteByByte) {
  const FastPathCase& c = GetParam();
  const std::string xml = Worksheet(c.rows_xml);
  const std::string prefixed_xml = Prefixed(xml);
  constexpr ScanThreads kAlone{0, 0, 0};
  MemorySource whole(xml);
  MemorySource prefixed(prefixed_xml);
  testing::OneByteSource trickle(xml);
  EXPECT_EQ(ScanOutcome(whole, kAlone), c.outcome) << c.what << ": read as written";
  EXPECT_EQ(Unprefixed(ScanOutcome(prefixed, kAlone)), c.outcome)
      << c.what << ": read with prefixed elements (the tokenizer's way)";
  EXPECT_EQ(ScanOutcome(trickle, kAlone), c.outcome) << c.what << ": read one byte at a time";
  // Blocks of 16 bytes (rows cross many), of 40 with an overlap of 8 (most rows too long to be
  // read ahead), and of 200 (a few rows each).
  for (const ScanThreads threads : {ScanThreads{2, 16, 4096}, ScanThreads{3, 40, 8}, ScanThreads{1, 200, 1 << 16}}) {
    MemorySource again(xml);
    EXPECT_EQ(ScanOutcome(again, threads), c.outcome)
        << c.what << ": read ahead by " << threads.workers << " workers in blocks of " << threads.block_bytes;
  }
  testing::OneByteSource trickle_again(xml);
  EXPECT_EQ(ScanOutcome(trickle_again, ScanThreads{2, 16, 4096}), c.outcome)
      << c.what << ": read ahead in blocks of 16, one byte per read";
  // Lent in place from two buffers of 56 bytes, as the inflating source lends: blocks back to
  // back in one buffer and across two, and the loader waiting for a buffer to come back.
  for (const ScanThreads threads : {ScanThreads{2, 16, 4096}, ScanThreads{3, 40, 8}}) {
    fuzz::LendingSource lent(xml, 56, 2);
    EXPECT_EQ(ScanOutcome(lent, threads), c.outcome)
        << c.what << ": lent in place, read ahead in blocks of " << threads.block_bytes;
    EXPECT_TRUE(lent.all_given_back()) << c.what << ": bytes lent were kept after the scan";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxFastPath, ::testing::Values(
    FastPathCase{"attributes in other orders",
                 R"(<row spans="1:3" r="1" ht="15"><c t="s" s="3" r="A1"><v>1</v></c><c s="2" r="B1"><v>2.5</v></c>)"
                 R"(<c t="n" r="C1"><v>3</v></c></row>)",
                 "0: 's1' 2.5 3\nextent 1x3"},
    FastPathCase{"the usual r, s, t attributes, and near misses of them",
                 R"(<row r="1"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" t="s" s="1"><v>1</v></c>)"
                 R"(<c r="C1" rs="1" t="s"><v>0</v></c><c r="D1" s="1"/><c r="E1" s='1' t="s"><v>1</v></c>)"
                 R"(<c r="F1" t="s" ><v>0</v></c><c r="G1" ts="1" t="s"><v>1</v></c></row>)",
                 "0: 's0' 's1' 's0' '' 's1' 's0' 's1'\nextent 1x7"},
    FastPathCase{"the usual cells, and near misses of their shape",
                 R"(<row r="12"><c r="A12" s="3" t="s"><v>1</v></c><c r="B12"><v>-2.5</v></c><c r="D12" t="s"><v>0</v></c>)"
                 R"(<c r="E12" t="n"><v>4</v></c><c r="F12"><v> 5</v></c><c r="G12" s="x"><v>6</v></c></row>)"
                 R"(<row r="13"><c r="A13" t="s"><v>01</v></c><c r="B13" s="7"><v>2</v></c><c r="C13"><v>1e3</v></c>)"
                 R"(<c r="D13" t="s"><v>0000000001</v></c><c r="E13"><v>118817.070000000006985</v></c><c r="F13"/>)"
                 R"(<c r="G13" t="s">)" "\n " R"(<v>1</v>)" "\n " R"(</c ></row>)",
                 "0:\n1:\n2:\n3:\n4:\n5:\n6:\n7:\n8:\n9:\n10:\n11: 's1' -2.5 '' 's0' 4 5 6\n"
                 "12: 's1' 2 1000 's1' 118817.07 '' 's1'\nextent 13x7"},
    FastPathCase{"indentation as other programs write it, and where it changes length",
                 "<row r=\"1\">\n      <c r=\"A1\" t=\"s\">\n        <v>0</v>\n      </c>\n      <c r=\"B1\">\n        <v>2.5</v>\n      </c>\n    </row>"
                 "<row r=\"2\">\n      <c r=\"A2\" t=\"s\">\n        <v>1</v>\n      </c>\n      <c r=\"B2\">\n        <v>3.5</v>\n      </c>\n    </row>"
                 "<row r=\"3\">\n   <c r=\"A3\" t=\"s\">\t<v>0</v>\r\n </c>\n   <c r=\"B3\">\t<v>4</v>\r\n </c>\n </row>"
                 "<row r=\"4\">                    <c r=\"A4\" t=\"s\">                 <v>1</v>                </c>                    <c r=\"B4\">                 <v>5</v>                </c></row>"
                 "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>0</v></c><c r=\"B5\"><v>6</v></c></row>"
                 "<row r=\"6\">\n      <c r=\"A6\" t=\"s\">\n        <v>1</v>\n      </c>\n      <c r=\"B6\">\n        <v>7</v>\n      </c>\n    </row>",
                 "0: 's0' 2.5\n1: 's1' 3.5\n2: 's0' 4\n3: 's1' 5\n4: 's0' 6\n5: 's1' 7\nextent 6x2"},
    FastPathCase{"cells whose bytes between tags repeat the cell above, and near misses of them",
                 "<row r=\"1\">\n <c r=\"A1\" s=\"2\" t=\"s\">\n  <v>0</v>\n </c>\n <c r=\"B1\" s=\"1\">\n  <v>1.5</v>\n </c>\n</row>\n"
                 "<row r=\"2\">\n <c r=\"A2\" s=\"2\" t=\"s\">\n  <v>1</v>\n </c>\n <c r=\"B2\" s=\"1\">\n  <v>1</v>\n </c>\n</row>\n"
                 "<row r=\"3\">\n <c r=\"A3\" s=\"2\">\n  <v>7</v>\n </c>\n <c r=\"B3\" s=\"1\" t=\"s\">\n  <v>0</v>\n </c >\n</row>\n"
                 "<row r=\"4\">\n <c r=\"A4\" s=\"2\" t=\"s\">\n  <v>0</v>\n </c>\n <c r=\"B4\" s=\"1\" t=\"n\">\n  <v>3</v>\n </c>\n</row>\n"
                 "<row r=\"5\">\n <c r=\"A5\" s=\"3\" t=\"s\">\n  <v>1</v>\n </c>\n <c r=\"B5\" s=\"1\">                              <v>4</v>\n </c>\n</row>\n"
                 "<row r=\"6\">\n <c r=\"A6\" s=\"2\" t=\"s\">\n  <v>1</v>\n </c>\n <c r=\"B6\" s=\"1\">                              <v>5</v>\n </c>\n</row>\n"
                 "<row r=\"7\">\n <c r=\"A7\" s=\"2\" t=\"s\">\n  <v>0</v>\n </c>\n <c r=\"B7\" s=\"1\">\n  <v>6.5</v>\n </c>\n</row>\n",
                 "0: 's0' 1.5\n1: 's1' 1\n2: 7 's0'\n3: 's0' 3\n4: 's1' 4\n5: 's1' 5\n6: 's0' 6.5\nextent 7x2"},
    FastPathCase{"the usual row start tags, and near misses of them",
                 R"(<row r="1" spans="1:2"><c r="A1"><v>1</v></c></row><row r="02"><c r="A2"><v>2</v></c></row>)"
                 R"(<row r="3" spans="1:2 4:5"><c r="A3"><v>3</v></c></row><row r="4" spans="a"><c r="A4"><v>4</v></c></row>)"
                 R"(<row r="5" spans="1:2" ht="15"><c r="A5"><v>5</v></c></row><row r="6"><c r="A6"><v>6</v></c></row>)"
                 R"(<row r="1048577"><c r="A1"><v>7</v></c></row>)",
                 "0: 1\n1: 2\n2: 3\n3: 4\n4: 5\n5: 6\nerror xl/worksheets/sheet1.xml: row 1048577 is beyond row 1048576"},
    FastPathCase{"a usual cell whose shared string is past the table",
                 R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>)",
                 "error xl/worksheets/sheet1.xml, cell B1: shared-string index 2 is out of range (the table has 2)"},
    FastPathCase{"white space inside and between tags, both quotes",
                 "\n <row  r = \"1\"\n>\n  <c\tr='A1'  t = \"s\" >\n   <v>0</v >\n  </c >\n  <c r=\"B1\"\n/>\n"
                 "  <c r=\"C1\" ></c>\r\n </row >\n",
                 "0: 's0'\nextent 1x3"},
    FastPathCase{"numbers: 21 digits, exponents, beyond 2^53, leading zeros and signs",
                 R"(<row r="1"><c r="A1"><v>118817.070000000006985</v></c><c r="B1"><v>-0.5</v></c>)"
                 R"(<c r="C1"><v>1.5E-2</v></c><c r="D1"><v>007</v></c><c r="E1"><v>9007199254740993</v></c>)"
                 R"(<c r="F1"><v>0.1000000000000000055511151231257827</v></c><c r="G1"><v>+4.25</v></c></row>)",
                 "0: 118817.07 -0.5 0.015 7 9007199254740992 0.1 4.25\nextent 1x7"},
    FastPathCase{"the simple types: str, b, e, d, inlineStr with a value, and values with spaces",
                 R"(<row r="1"><c r="A1" t="str"><v> Hi </v></c><c r="B1" t="b"><v>1</v></c><c r="C1" t="b"><v>false</v></c>)"
                 R"(<c r="D1" t="e"><v>#N/A</v></c><c r="E1" t="d"><v>2024-01-31</v></c><c r="F1" t="inlineStr"><v>raw</v></c>)"
                 R"(<c r="G1" t="s"><v> 1 </v></c></row>)",
                 "0: ' Hi ' 1 0 '#N/A' 45322 'raw' 's1'\nextent 1x7"},
    FastPathCase{"escapes in a formula's text, unescaped once, and in an inline string",
                 R"(<row r="1"><c r="A1" t="str"><v>abc_x000D_def</v></c><c r="B1" t="str"><v>_x005F_x0041_</v></c>)"
                 R"(<c r="C1" t="inlineStr"><is><t>_x005F_x0041_</t></is></c><c r="D1" t="str"><v>a&amp;_x0042_</v></c></row>)",
                 "0: 'abc\rdef' '_x0041_' '_x0041_' 'a&B'\nextent 1x4"},
    FastPathCase{"what the fast way leaves to the tokenizer: entities, carriage returns, formulas, comments, CDATA",
                 R"(<row r="1"><c r="A1" t="str"><v>a&amp;b</v></c><c r="B1" t="str"><v>x)" "\r\n" R"(y</v></c>)"
                 R"(<c r="C1"><f>1+1</f><v>2</v></c><c r="D1"><!-- note --><v>4</v></c><c r="E1"><v><![CDATA[5]]></v></c>)"
                 R"(<c r="F&#x31;"><v>6</v></c><c r="G1" t="inlineStr"><is><t>in</t></is></c></row>)",
                 "0: 'a&b' 'x\ny' 2 4 5 6 'in'\nextent 1x7"},
    FastPathCase{"rows and cells without references, empty rows, gaps",
                 R"(<row><c><v>1</v></c><c/><c><v>3</v></c></row><row r="3"/><row><c r="B4"><v>4</v></c></row>)",
                 "0: 1 '' 3\n1:\n2:\n3: '' 4\nextent 4x3"},
    FastPathCase{"rows inside a comment or CDATA are not rows",
                 R"(<!-- <row r="1"><c r="A1"><v>9</v></c></row> --><row r="1"><c r="A1"><v>1</v></c></row>)"
                 R"(<![CDATA[<row r="2"><c r="A2"><v>8</v></c></row>]]> <row r="3"><c r="A3"><v>3</v></c></row>)"
                 R"(<!-- <row r="4"><c r="A4"><v>7</v></c></row> --> <row r="5"><c r="A5"><v>5</v></c></row>)",
                 "0: 1\n1:\n2: 3\n3:\n4: 5\nextent 5x1"},
    FastPathCase{"rows out of order",
                 R"(<row r="2"><c r="A2"><v>2</v></c></row> <row r="1"><c r="A1"><v>1</v></c></row>)",
                 "0:\n1: 2\nerror xl/worksheets/sheet1.xml, row 1: the row comes after row 2"},
    FastPathCase{"a duplicate attribute in a fast-looking cell",
                 R"(<row r="1"><c r="A1" r="B1"><v>1</v></c></row>)",
                 "error xl/worksheets/sheet1.xml: malformed XML: duplicate attribute r"},
    FastPathCase{"attributes not parted by white space",
                 R"(<row r="1"><c r="A1"t="s"><v>1</v></c></row>)",
                 "error xl/worksheets/sheet1.xml: malformed XML: bad attribute in <c>"},
    FastPathCase{"a value closed by the wrong end tag",
                 R"(<row r="1"><c r="A1"><v>1</c></v></row>)",
                 "error xl/worksheets/sheet1.xml: malformed XML: end tag </c> does not match <v>"},
    FastPathCase{"a cell cut off at the end of the part",
                 R"(<row r="1"><c r="A1"><v>1</v></c)",
                 "error xl/worksheets/sheet1.xml: malformed XML: bad end tag </c>"},
    FastPathCase{"a bad number after good rows",
                 R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>1,5</v></c></row>)",
                 "0: 1\nerror xl/worksheets/sheet1.xml, cell B2: bad number '1,5'"},
    FastPathCase{"a shared string past the table",
                 R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)",
                 "error xl/worksheets/sheet1.xml, cell A1: shared-string index 2 is out of range (the table has 2)"},
    FastPathCase{"an unknown cell type",
                 R"(<row r="1"><c r="A1" t="x"><v>1</v></c></row>)",
                 "error xl/worksheets/sheet1.xml, cell A1: unknown cell type 'x'"},
    FastPathCase{"a cell outside its row",
                 R"(<row r="2"><c r="A1"><v>1</v></c></row>)",
                 "0:\nerror xl/worksheets/sheet1.xml, row 2: cell A1 is outside its row"},
    FastPathCase{"a row number of zero",
                 R"(<row r="0"><c r="A1"><v>1</v></c></row>)",
                 "error xl/worksheets/sheet1.xml: bad row number '0'"},
    FastPathCase{"a row end that does not match",
                 R"(<row r="1"><c r="A1"><v>1</v></c></rows>)",
                 "error xl/worksheets/sheet1.xml: malformed XML: end tag </rows> does not match <row>"}), testing::NamedByWhat{});
// clang-format on

// A source that fails after some bytes, as a damaged member does: at every read after them, or
// only at the first and then reads as ended.
class FailingSource final : public ByteSource {
 public:
  enum class Fails { Always, Once };
  FailingSource(std::string_view bytes, std::size_t good, Fails fails = Fails::Always)
      : good_(bytes.substr(0, good)), fails_(fails) {}
  std::size_t read(char* out, std::size_t capacity) override {
    if (good_.empty()) {
      if (failed_ && fails_ == Fails::Once) return 0;
      failed_ = true;
      throw ReadError("case.xlsx", "xl/worksheets/sheet1.xml", "the part is damaged");
    }
    const std::size_t n = std::min({capacity, good_.size(), std::size_t{5}});
    std::copy_n(good_.data(), n, out);
    good_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view good_;
  Fails fails_;
  bool failed_ = false;
};

// A row handler that throws leaves the scan while workers and the loader are busy and the loader
// may be waiting for a buffer to come back: everything lent comes back, and the scan ends.
TEST(XlsxFastPathEdges, AScanLeftByItsRowHandlerGivesBackWhatWasLent) {
  const std::string xml = Worksheet(NumberedRows(200));
  for (const std::size_t stop_at : {std::size_t{0}, std::size_t{3}, std::size_t{120}}) {
    fuzz::LendingSource lent(xml, 56, 2);
    EXPECT_THROW(ScanLeftAt(lent, stop_at, ScanThreads{2, 16, 4096}), std::runtime_error);
    EXPECT_TRUE(lent.all_given_back()) << "left at row " << stop_at << ": bytes lent were kept";
  }
}

// A sheet that unpacks to several of the inflater's chunks, read ahead by workers in the
// stretches the inflater lends where it put them (back to back in one chunk, and across two),
// gives the rows of the scan alone; a scan its row handler leaves early still ends.
TEST(XlsxFastPathEdges, ASheetOfManyChunksReadAheadWhereTheInflaterPutIt) {
  constexpr int kRows = 40000;
  std::string rows;
  for (int row = 1; row <= kRows; ++row) {
    const std::string n = std::to_string(row);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(row % 2) + "</v></c><c r=\"B" + n +
            "\"><v>" + n + ".25</v></c></row>";
  }
  const std::string xml = Worksheet(rows);
  const ZipPackage package = ZipPackage::FromBytes(testing::BuildZip({{"sheet.xml", xml}}), "case.xlsx");
  const ZipMember member = *package.find("sheet.xml");
  const auto read = [&](const ScanThreads& threads) {
    InflateStream stream(package, member, xml.size(), InflateStream::Mode::AheadThread);
    return ScanOutcome(stream, threads);
  };
  const std::string alone = read(ScanThreads{0, 0, 0});
  ASSERT_NE(alone.find("extent 40000x2"), std::string::npos) << alone.substr(alone.size() - 200);
  // Blocks of 256 KiB, four to a chunk; blocks of 100,000 bytes, which end anywhere in one; and
  // blocks copied out of the chunks, as on many processors.
  for (const ScanThreads threads : {ScanThreads{2, 256 * 1024, 64 * 1024}, ScanThreads{3, 100000, 4096},
                                    ScanThreads{3, 256 * 1024, 64 * 1024, false}}) {
    EXPECT_EQ(read(threads), alone) << "read ahead by " << threads.workers << " workers in blocks of "
                                    << threads.block_bytes << (threads.in_place ? ", in place" : ", copied");
  }
  for (const std::size_t stop_at : {std::size_t{10}, std::size_t{kRows / 2}}) {
    InflateStream stream(package, member, xml.size(), InflateStream::Mode::AheadThread);
    EXPECT_THROW(ScanLeftAt(stream, stop_at, ScanThreads{2, 256 * 1024, 64 * 1024}), std::runtime_error);
  }
}

// The rows in the comment before the sheet look like rows to a worker reading ahead: it fails on
// their bad number and bad boolean and reads on with the same builder to the sheet's first row,
// which must not keep a value from them. The part is longer than one block of 200 bytes.
TEST(XlsxFastPathEdges, ARowReadAheadThatFailedLeavesNoValueInTheNext) {
  const std::string xml =
      R"(<!-- <row r="1"><c r="A1"><v>x</v></c></row> <row r="1"><c r="B1" t="b"><v>2</v></c></row> -->)"
      R"(<worksheet><sheetData><row r="1"><c r="C1"><v>3</v></c></row><row r="2"><c r="A2"><v>4</v></c></row>)"
      R"(<row r="3"><c r="A3"><v>5</v></c></row></sheetData></worksheet>)";
  for (const ScanThreads threads :
       {ScanThreads{0, 0, 0}, ScanThreads{1, 200, 1 << 16}, ScanThreads{2, 16, 4096}, ScanThreads{3, 40, 8}}) {
    MemorySource source(xml);
    EXPECT_EQ(ScanOutcome(source, threads), "0: '' '' 3\n1: 4\n2: 5\nextent 3x3")
        << "read ahead by " << threads.workers << " workers in blocks of " << threads.block_bytes;
  }
}

TEST(XlsxFastPathEdges, ASourceFailingMidwayHandsOutTheSameRowsFirst) {
  const std::string xml = Worksheet(NumberedRows(40));
  for (const std::size_t good : {std::size_t{100}, xml.size() / 2, xml.size() - 3}) {
    FailingSource alone_source(xml, good);
    const std::string alone = ScanOutcome(alone_source, ScanThreads{0, 0, 0});
    // Blocks of 64 bytes fail in the middle; one of 1 MiB fails while the first bytes are read.
    for (const ScanThreads threads : {ScanThreads{2, 64, 256}, ScanThreads{2, 1 << 20, 1 << 16}}) {
      FailingSource ahead_source(xml, good);
      EXPECT_EQ(ScanOutcome(ahead_source, threads), alone)
          << "read ahead in blocks of " << threads.block_bytes << ", a source failing after " << good
          << " bytes gave other rows or another error";
    }
    EXPECT_NE(alone.find("the part is damaged"), std::string::npos) << "the failure was lost: " << alone;
    // The scan may ask for bytes before it needs them and meet the failure again where it does:
    // a source that fails only once, then reads as ended, must not turn the failure into a cut.
    for (const ScanThreads threads : {ScanThreads{0, 0, 0}, ScanThreads{2, 64, 256}}) {
      FailingSource once_source(xml, good, FailingSource::Fails::Once);
      EXPECT_EQ(ScanOutcome(once_source, threads), alone)
          << threads.workers << " workers, a source failing once after " << good << " bytes";
    }
  }
}

// The table takes plain string items straight from the buffer and leaves the rest to the
// tokenizer. Each case is read in ways that must agree: as written, all through the tokenizer,
// and one byte per read (every item cut at the buffer's end).
// The strings, each in brackets, or the error's place and problem, as one text.
std::string StringsOutcome(ByteSource& source, StringItems items) {
  std::string out;
  try {
    const SharedStrings strings = ReadSharedStrings(source, "case.xlsx", "xl/sharedStrings.xml", items);
    for (std::size_t i = 0; i < strings.size(); ++i) out += "[" + std::string(strings.at(i)) + "]";
  } catch (const FileError& e) {
    out += "error " + e.place() + ": " + e.problem();
  }
  return out;
}

struct StringsCase {
  const char* what;
  const char* items_xml;  // the inside of <sst>
  const char* outcome;    // as StringsOutcome writes it
};

class XlsxStringsFastPath : public ::testing::TestWithParam<StringsCase> {};

TEST_P(XlsxStringsFastPath, ReadsAsTheTokenizerDoesWholeAndByteByByte) {
  const StringsCase& c = GetParam();
  const std::string xml = std::string(R"(<?xml version="1.0"?><sst count="9">)") + c.items_xml + "</sst>";
  MemorySource whole(xml);
  MemorySource general(xml);
  testing::OneByteSource trickle(xml);
  EXPECT_EQ(StringsOutcome(whole, StringItems::FastWhereTheyAllow), c.outcome) << c.what << ": read as written";
  EXPECT_EQ(StringsOutcome(general, StringItems::General), c.outcome) << c.what << ": read by the tokenizer";
  EXPECT_EQ(StringsOutcome(trickle, StringItems::FastWhereTheyAllow), c.outcome)
      << c.what << ": read one byte at a time";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxStringsFastPath, ::testing::Values(
    StringsCase{"plain items, kept spaces, empty texts and UTF-8",
                R"(<si><t>a</t></si><si><t xml:space="preserve"> b </t></si><si><t></t></si><si><t>ÅØ€</t></si>)",
                "[a][ b ][][ÅØ€]"},
    StringsCase{"white space between and inside the items",
                "\n  <si>\n    <t>a</t>\n  </si>\r\n\t<si><t xml:space=\"preserve\">b\n</t>  </si>\n",
                "[a][b\n]"},
    StringsCase{"what the fast way leaves to the tokenizer: entities, carriage returns, escapes, CDATA, comments",
                R"(<si><t>a&amp;b</t></si><si><t>x)" "\r\n" R"(y</t></si><si><t>_x0041_ _x005F_x0041_</t></si>)"
                R"(<si><t>a_b_</t></si><si><t><![CDATA[<c>]]></t></si><si><!-- n --><t>d</t></si><si><t>e<!-- n --></t></si>)",
                "[a&b][x\ny][A _x0041_][a_b_][<c>][d][e]"},
    StringsCase{"rich runs, phonetic runs, prefixes, other attributes, an empty item",
                R"(<si><r><rPr><b/></rPr><t>A</t></r><r><t>B</t></r><rPh sb="0" eb="1"><t>p</t></rPh></si>)"
                R"(<x:si><x:t>c</x:t></x:si><si><t xml:space='preserve'>d</t></si><si><t foo="1">e</t></si><si/>)"
                R"(<si ><t >f</t ></si ><si><t/></si><other><si><t>g</t></si></other>)",
                "[AB][c][d][e][][f][]"},
    StringsCase{"a text closed by the wrong end tag",
                R"(<si><t>a</t></si><si><t>b</si></t>)",
                "error xl/sharedStrings.xml: malformed XML: end tag </si> does not match <t>"},
    StringsCase{"an item closed by the wrong end tag",
                R"(<si><t>a</t></sst>)",
                "error xl/sharedStrings.xml: malformed XML: end tag </sst> does not match <si>"},
    StringsCase{"a duplicate attribute in a plain-looking item",
                R"(<si><t xml:space="preserve" xml:space="preserve">a</t></si>)",
                "error xl/sharedStrings.xml: malformed XML: duplicate attribute xml:space"},
    StringsCase{"an item after the table",
                R"(<si><t>a</t></si></sst><si><t>b</t></si><sst>)",
                "error xl/sharedStrings.xml: malformed XML: more than one root element"}));
// clang-format on

TEST(XlsxStringsFastPathEdges, AnItemCutOffAtTheEndOfThePart) {
  const std::string xml = R"(<sst><si><t>a</t></si><si><t xml:space="preserve">b</t></si)";
  for (std::size_t size = 0; size <= xml.size(); ++size) {
    const std::string cut = xml.substr(0, size);
    MemorySource whole(cut);
    MemorySource general(cut);
    testing::OneByteSource trickle(cut);
    const std::string expected = StringsOutcome(general, StringItems::General);
    EXPECT_EQ(StringsOutcome(whole, StringItems::FastWhereTheyAllow), expected) << "cut after " << size << " bytes";
    EXPECT_EQ(StringsOutcome(trickle, StringItems::FastWhereTheyAllow), expected)
        << "cut after " << size << " bytes, read one byte at a time";
  }
}

}  // namespace
}  // namespace parvane
