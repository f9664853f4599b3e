// SPDX-License-Identifier: MIT
#include "workbook/xlsx/xlsx_reader.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_scan.h"

namespace parvane {
namespace {

using testing::BuildZip;
using testing::ReadRows;
using testing::SharedStringsXml;
using testing::SheetXml;
using testing::StandardPackage;
using Rows = std::vector<std::vector<CellValue>>;

std::string Describe(const Rows& rows) {
  std::string out;
  for (const auto& row : rows) {
    out += "[";
    for (const CellValue& cell : row)
      out += (cell.is_number() ? std::to_string(cell.number()) : "'" + cell.text() + "'") + " ";
    out += "]\n";
  }
  return out;
}

struct SheetCase {
  const char* what;
  std::string rows_xml;             // the inside of <sheetData>
  std::vector<std::string> shared;  // <si> items; none means no shared-strings part
  std::size_t column_limit;
  Rows expected;  // each row padded to the width of the first
  SheetExtent extent;
};

class XlsxSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(XlsxSheet, ReadsCellByCell) {
  const SheetCase& c = GetParam();
  auto entries = StandardPackage(SheetXml(c.rows_xml), c.shared.empty() ? "" : SharedStringsXml(c.shared));
  auto workbook = OpenXlsxWorkbook(BuildZip(entries), "case.xlsx");
  SheetExtent extent;
  const Rows rows = ReadRows(*workbook, 0, c.column_limit, c.expected.empty() ? 0 : c.expected.front().size(), &extent);
  EXPECT_EQ(rows, c.expected) << c.what << ": read\n" << Describe(rows) << "expected\n" << Describe(c.expected);
  EXPECT_TRUE(extent.row_count == c.extent.row_count && extent.column_count == c.extent.column_count)
      << c.what << ": extent " << extent.row_count << " x " << extent.column_count << ", expected "
      << c.extent.row_count << " x " << c.extent.column_count;
}

const std::string kPretty =
    "\n  <row r=\"1\" spans=\"1:3\">\n    <c r=\"A1\" t=\"s\">\n      <v>0</v>\n    </c>\n"
    "    <c r=\"B1\">\n      <v>2019</v>\n    </c>\n  </row>\n  <row r=\"2\">\n"
    "    <c r=\"A2\" t=\"inlineStr\">\n      <is>\n        <t>LEE</t>\n      </is>\n    </c>\n  </row>\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxSheet, ::testing::Values(
    SheetCase{"shared strings and numbers",
              R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1"><v>85000.5</v></c></row>)",
              {"<t>Ministry</t>", "<t>SMITH</t>"}, 7,
              {{"Ministry", "SMITH", 85000.5}}, {1, 3}},
    SheetCase{"inline strings, t=\"str\", errors, booleans",
              R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Hello</t></is></c><c r="B1" t="str"><f>A1</f><v>Hi</v></c>)"
              R"(<c r="C1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D1" t="e"><v>#N/A</v></c>)"
              R"(<c r="E1" t="b"><v>1</v></c><c r="F1" t="b"><v>0</v></c></row>)",
              {}, 7, {{"Hello", "Hi", "#DIV/0!", "#N/A", 1, 0}}, {1, 6}},
    SheetCase{"numbers as writers spell them",
              R"(<row r="1"><c r="A1"><v>1.5E-2</v></c><c r="B1" t="n"><v>167113.900000000000006</v></c>)"
              R"(<c r="C1"><v>-3</v></c><c r="D1"><v>4.0000000000000000000001e+3</v></c><c r="E1"><v> 7 </v></c></row>)",
              {}, 7, {{0.015, 167113.9, -3, 4000, 7}}, {1, 5}},
    SheetCase{"cells and rows without references take the next place",
              R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)",
              {}, 7, {{1, 2, "", ""}, {"", "", 3, 4}}, {2, 4}},
    SheetCase{"gaps of rows and columns read as empty",
              R"(<row r="2"><c r="B2"><v>1</v></c><c r="D2"><v>2</v></c></row><row r="5"><c r="A5"><v>3</v></c></row>)",
              {}, 7, {{"", "", "", ""}, {"", 1, "", 2}, {"", "", "", ""}, {"", "", "", ""}, {3, "", "", ""}}, {5, 4}},
    SheetCase{"rich text runs joined, phonetic runs left out",
              R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>Ab</t></r><r><rPr><b/></rPr><t>cd</t></r><rPh sb="0" eb="1"><t>X</t></rPh></is></c></row>)",
              {R"(<r><rPr><b/><sz val="11"/></rPr><t>Yama</t></r><r><t xml:space="preserve">da </t></r><rPh sb="0" eb="2"><t>YAMA</t></rPh><phoneticPr fontId="1"/>)"},
              7, {{"Yamada ", "Abcd"}}, {1, 2}},
    SheetCase{"escapes, entities and character references in strings and formula texts",
              R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>a_x000D_b &amp; &#233;&#x20AC;</t></is></c>)"
              R"(<c r="C1" t="s"><v>1</v></c><c r="D1" t="str"><f>"abc"&amp;CHAR(13)&amp;CHAR(10)&amp;"def"</f>)"
              "<v>abc_x000D_\ndef</v></c></row>",
              {"<t>line_x000D__x000A_two</t>", "<t>_x005F_x0041_ &lt;tag&gt;</t>"}, 7,
              {{"line\r\ntwo", "a\rb & \xC3\xA9\xE2\x82\xAC", "_x0041_ <tag>", "abc\r\ndef"}}, {1, 4}},
    SheetCase{"cells without a value are empty text and still count for the width",
              R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" s="3"/><c r="C1" t="s"/><c r="D1" t="inlineStr"/></row>)",
              {}, 7, {{1, "", "", ""}}, {1, 4}},
    SheetCase{"pretty-printed parts read the same", kPretty, {"<t>Ministry</t>"}, 7,
              {{"Ministry", 2019}, {"LEE", ""}}, {2, 2}},
    SheetCase{"a cell in column XFD does not widen the row past the limit",
              R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c><c r="XFD1"><v>9</v></c></row>)",
              {}, 2, {{1, ""}}, {1, 16384}},
    SheetCase{"an empty sheet", "", {}, 7, {}, {0, 0}}), testing::NamedByWhat{});
// clang-format on

TEST(XlsxSheetEdges, AcceptsPrefixedElements) {
  const std::string sheet =
      R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>pre</x:t></x:is></x:c><x:c r="B1" t="s"><x:v>0</x:v></x:c></x:row>)"
      R"(</x:sheetData></x:worksheet>)";
  const std::string sst =
      R"(<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:si><x:t>fix</x:t></x:si></x:sst>)";
  auto workbook = OpenXlsxWorkbook(BuildZip(StandardPackage(sheet, sst)), "prefixed.xlsx");
  EXPECT_EQ(ReadRows(*workbook, 0, 7, 2), (Rows{{"pre", "fix"}})) << "prefixed elements read differently";
}

TEST(XlsxSheetEdges, LastLegalCellGivesTheFullExtentWithoutWideRows) {
  auto entries = StandardPackage(SheetXml(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)"));
  auto workbook = OpenXlsxWorkbook(BuildZip(entries), "corner.xlsx");
  std::size_t rows = 0;
  std::size_t widest_handed_out = 0;
  const SheetExtent extent = workbook->scan_sheet(0, 7, [&](const RowView& row) {
    EXPECT_EQ(row.index, rows) << "rows out of sequence";
    ++rows;
    widest_handed_out = std::max(widest_handed_out, row.cells.size());
  });
  EXPECT_EQ(rows, 1048576u) << "every row up to the last should be handed out once";
  EXPECT_EQ(widest_handed_out, 0u) << "a cell past the column limit was handed out";
  EXPECT_TRUE(extent.row_count == 1048576 && extent.column_count == 16384)
      << "extent " << extent.row_count << " x " << extent.column_count;
}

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

// A source that fails after some bytes, as a damaged member does.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string_view bytes, std::size_t good) : good_(bytes.substr(0, good)) {}
  std::size_t read(char* out, std::size_t capacity) override {
    if (good_.empty()) throw ReadError("case.xlsx", "xl/worksheets/sheet1.xml", "the part is damaged");
    const std::size_t n = std::min({capacity, good_.size(), std::size_t{5}});
    std::copy_n(good_.data(), n, out);
    good_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view good_;
};

TEST(XlsxFastPathEdges, ASourceFailingMidwayHandsOutTheSameRowsFirst) {
  std::string rows;
  for (int row = 1; row <= 40; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" + std::to_string(row) +
            "</v></c></row>";
  }
  const std::string xml = Worksheet(rows);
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

// Packages laid out other than the usual way.
struct PackageCase {
  const char* what;
  std::function<std::vector<testing::ZipEntry>()> make;
  std::vector<std::string> names;
  std::size_t sheet;
  Rows expected;
};

class XlsxPackage : public ::testing::TestWithParam<PackageCase> {};

TEST_P(XlsxPackage, FindsTheSheetThroughTheRelationships) {
  const PackageCase& c = GetParam();
  auto workbook = OpenXlsxWorkbook(BuildZip(c.make()), "layout.xlsx");
  EXPECT_EQ(workbook->sheet_names(), c.names) << c.what << ": sheet names";
  EXPECT_EQ(ReadRows(*workbook, c.sheet, 7, 1), c.expected) << c.what << ": the wrong sheet was read";
}

std::string OneCellSheet(const std::string& text) {
  return SheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>");
}

const std::string kRelsHead = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
const std::string kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

std::vector<testing::ZipEntry> Reordered() {
  auto entries = StandardPackage(OneCellSheet("second listed"));
  testing::SetMember(
      entries, "xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="Data" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  testing::SetMember(entries, "xl/_rels/workbook.xml.rels",
                     kRelsHead + R"(<Relationship Id="rId1" Type=")" + kWorksheetType +
                         R"(" Target="worksheets/sheet1.xml"/>)" + R"(<Relationship Id="rId7" Type=")" +
                         kWorksheetType + R"(" Target="/xl/worksheets/data.xml"/></Relationships>)");
  entries.push_back({"xl/worksheets/data.xml", OneCellSheet("first listed")});
  return entries;
}

std::vector<testing::ZipEntry> ElsewhereAndStored() {
  auto entries = StandardPackage(OneCellSheet("unused"));
  testing::RemoveMember(entries, "xl/workbook.xml");
  testing::RemoveMember(entries, "xl/_rels/workbook.xml.rels");
  testing::RemoveMember(entries, "xl/worksheets/sheet1.xml");
  testing::SetMember(
      entries, "_rels/.rels",
      kRelsHead +
          R"(<Relationship Id="r9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/></Relationships>)");
  entries.push_back(
      {"book/main.xml",
       R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Only" r:id="a"/></sheets></workbook>)",
       true});
  entries.push_back({"book/_rels/main.xml.rels",
                     kRelsHead + R"(<Relationship Id="a" Type=")" + kWorksheetType +
                         R"(" Target="../sheets/one%20sheet.xml"/></Relationships>)",
                     true});
  entries.push_back({"sheets/one sheet.xml", OneCellSheet("stored"), true});
  return entries;
}

std::vector<testing::ZipEntry> WithoutPackageRels() {
  auto entries = StandardPackage(OneCellSheet("found by the usual name"));
  testing::RemoveMember(entries, "_rels/.rels");
  return entries;
}

const std::string kTransitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// One <sheet> of workbook.xml, with the type and target of its relationship; a member under xl/
// of that name holds `text` as the only cell of a worksheet.
struct ListedSheet {
  std::string name;
  std::string type;
  std::string target;
  std::string text;
};

std::vector<testing::ZipEntry> Listing(const std::vector<ListedSheet>& sheets) {
  auto entries = StandardPackage(OneCellSheet("unused"));
  testing::RemoveMember(entries, "xl/worksheets/sheet1.xml");
  std::string workbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string rels = kRelsHead;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    workbook +=
        R"(<sheet name=")" + sheets[i].name + R"(" sheetId=")" + std::to_string(i + 1) + R"(" r:id=")" + id + R"("/>)";
    rels +=
        R"(<Relationship Id=")" + id + R"(" Type=")" + sheets[i].type + R"(" Target=")" + sheets[i].target + R"("/>)";
    entries.push_back({"xl/" + sheets[i].target, OneCellSheet(sheets[i].text)});
  }
  testing::SetMember(entries, "xl/workbook.xml", workbook + "</sheets></workbook>");
  testing::SetMember(entries, "xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  return entries;
}

// Chart, dialog and macro sheets hold worksheet XML here, so reading one instead of the
// worksheet would show.
std::vector<testing::ZipEntry> ChartSheetFirst() {
  return Listing({{"Chart1", kTransitional + "chartsheet", "chartsheets/sheet1.xml", "the chart"},
                  {"Data", kTransitional + "worksheet", "worksheets/sheet1.xml", "the data"}});
}

std::vector<testing::ZipEntry> EveryOtherKindAmongWorksheets() {
  return Listing({{"Dialog", kTransitional + "dialogsheet", "dialogsheets/d.xml", "a dialog"},
                  {"Macro", kTransitional + "xlMacrosheet", "macrosheets/m.xml", "a macro sheet"},
                  {"Intl", kTransitional + "xlIntlMacrosheet", "macrosheets/i.xml", "an international macro sheet"},
                  {"First", kTransitional + "worksheet", "worksheets/a.xml", "first worksheet"},
                  {"Chart", kTransitional + "chartsheet", "chartsheets/c.xml", "a chart"},
                  {"Second", kTransitional + "worksheet", "worksheets/b.xml", "second worksheet"}});
}

std::vector<testing::ZipEntry> StrictNamespaces() {
  return Listing({{"Chart", kStrict + "chartsheet", "chartsheets/c.xml", "a chart"},
                  {"Dialog", kStrict + "dialogsheet", "dialogsheets/d.xml", "a dialog"},
                  {"Macro", kStrict + "xlMacrosheet", "macrosheets/m.xml", "a macro sheet"},
                  {"Intl", kStrict + "xlIntlMacrosheet", "macrosheets/i.xml", "an international macro sheet"},
                  {"Strict", kStrict + "worksheet", "worksheets/s.xml", "strict worksheet"}});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxPackage, ::testing::Values(
    PackageCase{"a chartsheet listed first is not sheet 0", ChartSheetFirst, {"Data"}, 0, {{"the data"}}},
    PackageCase{"dialog, macro and chart sheets are left out of the index", EveryOtherKindAmongWorksheets,
                {"First", "Second"}, 1, {{"second worksheet"}}},
    PackageCase{"the strict namespace's chart, dialog and macro sheets too", StrictNamespaces, {"Strict"}, 0,
                {{"strict worksheet"}}},
    PackageCase{"first sheet is not sheet1.xml nor rId1, target absolute", Reordered, {"Data", "Other"}, 0, {{"first listed"}}},
    PackageCase{"second sheet read by index", Reordered, {"Data", "Other"}, 1, {{"second listed"}}},
    PackageCase{"workbook elsewhere, stored members, relative target with ..", ElsewhereAndStored, {"Only"}, 0, {{"stored"}}},
    PackageCase{"no _rels/.rels", WithoutPackageRels, {"Sheet1"}, 0, {{"found by the usual name"}}}), testing::NamedByWhat{});
// clang-format on

// The same package with every member's headers laid out one way; the rows must not change.
struct LayoutCase {
  const char* what;
  testing::MemberLayout layout;  // its name is filled in for each member
  bool stored;
};

class XlsxZipLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(XlsxZipLayout, ReadsMembersWhateverWaysTheirSizesAreWritten) {
  const LayoutCase& c = GetParam();
  auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2019</v></c></row>)"),
                                 SharedStringsXml({"<t>Ministry</t>"}));
  std::vector<testing::MemberLayout> layouts;
  for (testing::ZipEntry& entry : entries) {
    entry.stored = c.stored;
    testing::MemberLayout layout = c.layout;
    layout.name = entry.name;
    layouts.push_back(layout);
  }
  auto workbook = OpenXlsxWorkbook(testing::Relaid(BuildZip(entries), layouts), "layout.xlsx");
  EXPECT_EQ(ReadRows(*workbook, 0, 7, 2), (Rows{{"Ministry", 2019}})) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxZipLayout, ::testing::Values(
    LayoutCase{"plain headers", {}, false},
    LayoutCase{"zip64 sizes", {.zip64 = true}, false},
    LayoutCase{"data descriptors", {.data_descriptor = true}, false},
    LayoutCase{"zip64 data descriptors", {.zip64 = true, .data_descriptor = true}, false},
    LayoutCase{"stored with data descriptors", {.data_descriptor = true}, true}), testing::NamedByWhat{});
// clang-format on

struct XlsxWriterFree {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// A workbook saved by libxlsxwriter, read back through the path overload.
TEST(XlsxWriterWorkbook, ReadsBackWhatWasWritten) {
  testing::TempDir dir;
  const auto path = dir / "written.xlsx";
  {
    std::unique_ptr<lxw_workbook, XlsxWriterFree> book(workbook_new(path.c_str()));
    ASSERT_TRUE(book) << "libxlsxwriter could not start a workbook";
    lxw_worksheet* first = workbook_add_worksheet(book.get(), "Salaries");
    lxw_worksheet* second = workbook_add_worksheet(book.get(), "Notes");
    worksheet_write_string(first, 0, 0, "employer", nullptr);
    worksheet_write_string(first, 0, 1, "surname", nullptr);
    worksheet_write_string(first, 0, 2, "salary_paid", nullptr);
    worksheet_write_string(first, 1, 0, "Ministry of <Roads> & \"Bridges\"", nullptr);
    worksheet_write_string(first, 1, 1, "O'NEIL", nullptr);
    worksheet_write_number(first, 1, 2, 167113.9, nullptr);
    worksheet_write_string(first, 3, 1, "line\rbreak_x", nullptr);
    worksheet_write_boolean(first, 3, 3, 1, nullptr);
    worksheet_write_formula_str(first, 4, 0, "=A2", nullptr, "cached");
    worksheet_write_number(first, 4, 4, 1.5e-2, nullptr);
    worksheet_write_string(second, 0, 0, "other", nullptr);
    book.reset();
  }
  auto workbook = OpenXlsxWorkbook(path);
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"Salaries", "Notes"}));
  SheetExtent extent;
  const Rows rows = ReadRows(*workbook, 0, 7, 5, &extent);
  const Rows expected = {
      {"employer", "surname", "salary_paid", "", ""},
      {"Ministry of <Roads> & \"Bridges\"", "O'NEIL", 167113.9, "", ""},
      {"", "", "", "", ""},
      {"", "line\rbreak_x", "", 1, ""},
      {"cached", "", "", "", 0.015},
  };
  EXPECT_EQ(rows, expected) << "read\n" << Describe(rows);
  EXPECT_TRUE(extent.row_count == 5 && extent.column_count == 5) << extent.row_count << " x " << extent.column_count;
  EXPECT_EQ(ReadRows(*workbook, 1, 7, 1), (Rows{{"other"}})) << "the second sheet";
}

}  // namespace
}  // namespace parvane
