// SPDX-License-Identifier: MIT
#include "workbook/xlsx/xlsx_reader.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

using testing::BuildZip;
using testing::ReadRows;
using testing::SharedStringsXml;
using testing::SheetXml;
using testing::StandardPackage;
using Rows = std::vector<std::vector<CellValue>>;

// Renders rows for failure messages, one bracketed line per row. Numbers go through std::to_string
// and texts get quotes, so the number 1 shows as 1.000000 and the text "1" as '1'. Six decimals
// are printed, so two numbers that differ further down look alike here even though the comparison
// failed.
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

// One worksheet and what reading it must give. The table feeds rows_xml and shared into a standard
// package, so a case spells out just the cells it is about.
struct SheetCase {
  const char* what;
  std::string rows_xml;             // the inside of <sheetData>
  std::vector<std::string> shared;  // <si> items; none means no shared-strings part
  // Columns at or past this zero-based index are not handed out, though they still count in the
  // extent. With a limit of 2, a row holding A1, C1 and XFD1 reads as {1, ""}: C1 has index 2 and
  // is dropped, and B1 is the gap.
  std::size_t column_limit;
  Rows expected;  // each row padded to the width of the first
  // Counts up to the last row and column that hold a cell, whatever column_limit is. XFD is column
  // 24*676 + 6*26 + 4 = 16384, which is what the XFD1 case expects with a limit of 2. A cell
  // without a value counts too.
  SheetExtent extent;
};

class XlsxSheet : public ::testing::TestWithParam<SheetCase> {};

// Builds the package in memory, reads sheet 0 and compares the cells and the extent separately,
// since a row cut at the column limit can be right while the extent is wrong, or the other way
// round.
TEST_P(XlsxSheet, ReadsCellByCell) {
  const SheetCase& c = GetParam();
  // An empty shared list passes an empty string in place of a shared-strings part, so a case with
  // t="s" cells that carry an index has to supply its items.
  auto entries = StandardPackage(SheetXml(c.rows_xml), c.shared.empty() ? "" : SharedStringsXml(c.shared));
  auto workbook = OpenXlsxWorkbook(BuildZip(entries), "case.xlsx");
  SheetExtent extent;
  // The width to pad to comes from the first expected row. The empty-sheet case has no first row,
  // and front() on an empty vector is undefined, hence the 0.
  const Rows rows = ReadRows(*workbook, 0, c.column_limit, c.expected.empty() ? 0 : c.expected.front().size(), &extent);
  EXPECT_EQ(rows, c.expected) << c.what << ": read\n" << Describe(rows) << "expected\n" << Describe(c.expected);
  // The two fields are compared by hand and printed by hand, so a mismatch reports both extents as
  // rows x columns.
  EXPECT_TRUE(extent.row_count == c.extent.row_count && extent.column_count == c.extent.column_count)
      << c.what << ": extent " << extent.row_count << " x " << extent.column_count << ", expected "
      << c.extent.row_count << " x " << c.extent.column_count;
}

// Line breaks and indentation stand between all the elements, and none of it may end up in a
// cell's text. Row 2 has one cell, so it is expected padded to {"LEE", ""}. The string is defined
// ahead of the table that copies it, because globals in one source file are initialized in order
// of definition.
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
    SheetCase{"a cell of a column met before in its row takes its place and leaves those between",
              R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c><c r="A1"><v>4</v></c>)"
              R"(<c r="C1"><v>5</v></c></row><row r="2"><c r="B2"><v>6</v></c><c r="D2"><v>7</v></c></row>)",
              {}, 7, {{4, 2, 5, ""}, {"", 6, "", 7}}, {2, 4}},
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
  // Elements carry the x: prefix instead of a default namespace, so matching on the bare tag text
  // "row" or "c" would find nothing. One cell is inline and the other shared, which takes the
  // prefix through both the sheet and the shared-strings part.
  const std::string sheet =
      R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>pre</x:t></x:is></x:c><x:c r="B1" t="s"><x:v>0</x:v></x:c></x:row>)"
      R"(</x:sheetData></x:worksheet>)";
  // Item 0 of this table is what B1 refers to, so "fix" appears only if sst, si and t are
  // recognized under their prefix as well.
  const std::string sst =
      R"(<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:si><x:t>fix</x:t></x:si></x:sst>)";
  auto workbook = OpenXlsxWorkbook(BuildZip(StandardPackage(sheet, sst)), "prefixed.xlsx");
  EXPECT_EQ(ReadRows(*workbook, 0, 7, 2), (Rows{{"pre", "fix"}})) << "prefixed elements read differently";
}

// A single cell in the bottom right corner, 1048576 rows by 16384 columns. The rows before it must
// still be handed out as empty ones, without cells being laid out up to column XFD.
TEST(XlsxSheetEdges, LastLegalCellGivesTheFullExtentWithoutWideRows) {
  auto entries = StandardPackage(SheetXml(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)"));
  auto workbook = OpenXlsxWorkbook(BuildZip(entries), "corner.xlsx");
  std::size_t rows = 0;
  std::size_t widest_handed_out = 0;
  // Calls scan_sheet directly and keeps two counters in the callback, so a million rows need not
  // be collected to check them.
  const SheetExtent extent = workbook->scan_sheet(0, 7, [&](const RowView& row) {
    // row.index is zero-based and must equal the number of rows seen so far: 0 for the first call,
    // 1048575 for the last.
    EXPECT_EQ(row.index, rows) << "rows out of sequence";
    ++rows;
    widest_handed_out = std::max(widest_handed_out, row.cells.size());
  });
  EXPECT_EQ(rows, 1048576u) << "every row up to the last should be handed out once";
  // Even the last row comes out with no cells: its one cell has column index 16383, past the limit
  // of 7, and the empty columns before it are not padded.
  EXPECT_EQ(widest_handed_out, 0u) << "a cell past the column limit was handed out";
  EXPECT_TRUE(extent.row_count == 1048576 && extent.column_count == 16384)
      << "extent " << extent.row_count << " x " << extent.column_count;
}

// Packages laid out other than the usual way.
struct PackageCase {
  const char* what;
  // A function rather than a ready list, so the package is built when the test runs and not while
  // the table is being set up.
  std::function<std::vector<testing::ZipEntry>()> make;
  // The worksheets in the order workbook.xml lists them, with other kinds of sheet left out.
  std::vector<std::string> names;
  // Index into names, not a sheetId or the number in an rId. In the case with six listed sheets,
  // index 1 is "Second", the sixth one listed.
  std::size_t sheet;
  Rows expected;
};

class XlsxPackage : public ::testing::TestWithParam<PackageCase> {};

// Each sheet in these packages holds a different text in A1, so the one cell read tells which
// member was opened. The names are checked as well because sheet counts into that list.
TEST_P(XlsxPackage, FindsTheSheetThroughTheRelationships) {
  const PackageCase& c = GetParam();
  auto workbook = OpenXlsxWorkbook(BuildZip(c.make()), "layout.xlsx");
  EXPECT_EQ(workbook->sheet_names(), c.names) << c.what << ": sheet names";
  EXPECT_EQ(ReadRows(*workbook, c.sheet, 7, 1), c.expected) << c.what << ": the wrong sheet was read";
}

// The text goes into the XML as it stands, so it must not contain markup characters such as & or
// <. The string is inline, so the sheet does not depend on the shared-strings part.
std::string OneCellSheet(const std::string& text) {
  return SheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>");
}

// Leaves the element open: whoever uses it appends the Relationship elements and the closing tag.
const std::string kRelsHead = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
const std::string kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// Listing order, sheetId and rId disagree on purpose. "Data" is listed first with sheetId 2 and
// rId7, "Other" second with sheetId 1 and rId1. Index 0 must therefore give data.xml, "first
// listed", and a reader going by the lowest id or by sheet1.xml would return "second listed".
std::vector<testing::ZipEntry> Reordered() {
  auto entries = StandardPackage(OneCellSheet("second listed"));
  testing::SetMember(
      entries, "xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="Data" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  // The two targets are resolved differently: worksheets/sheet1.xml is relative to the workbook's
  // folder xl/, while the leading slash of /xl/worksheets/data.xml starts from the package root.
  testing::SetMember(entries, "xl/_rels/workbook.xml.rels",
                     kRelsHead + R"(<Relationship Id="rId1" Type=")" + kWorksheetType +
                         R"(" Target="worksheets/sheet1.xml"/>)" + R"(<Relationship Id="rId7" Type=")" +
                         kWorksheetType + R"(" Target="/xl/worksheets/data.xml"/></Relationships>)");
  entries.push_back({"xl/worksheets/data.xml", OneCellSheet("first listed")});
  return entries;
}

// A package where nothing sits under its usual name, so each step has to follow a relationship:
// _rels/.rels names book/main.xml, its relationships are in book/_rels/main.xml.rels, and id "a"
// leads from there to the sheet.
std::vector<testing::ZipEntry> ElsewhereAndStored() {
  auto entries = StandardPackage(OneCellSheet("unused"));
  // The usual parts are removed, not just left unreferenced, so a reader that falls back on fixed
  // names finds nothing to read.
  testing::RemoveMember(entries, "xl/workbook.xml");
  testing::RemoveMember(entries, "xl/_rels/workbook.xml.rels");
  testing::RemoveMember(entries, "xl/worksheets/sheet1.xml");
  testing::SetMember(
      entries, "_rels/.rels",
      kRelsHead +
          R"(<Relationship Id="r9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/></Relationships>)");
  // The id "a" and the absent sheetId show that neither has to look like rId1 or be numbered. The
  // trailing true stores the member uncompressed.
  entries.push_back(
      {"book/main.xml",
       R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Only" r:id="a"/></sheets></workbook>)",
       true});
  // The target is resolved against book/, the folder of the workbook part, and %20 stands for a
  // space: ../sheets/one%20sheet.xml becomes "sheets/one sheet.xml", the member added next.
  entries.push_back({"book/_rels/main.xml.rels",
                     kRelsHead + R"(<Relationship Id="a" Type=")" + kWorksheetType +
                         R"(" Target="../sheets/one%20sheet.xml"/></Relationships>)",
                     true});
  entries.push_back({"sheets/one sheet.xml", OneCellSheet("stored"), true});
  return entries;
}

// With no package relationships to name the workbook part, the reader has to find it as
// xl/workbook.xml. The relationships of the workbook itself are still there.
std::vector<testing::ZipEntry> WithoutPackageRels() {
  auto entries = StandardPackage(OneCellSheet("found by the usual name"));
  testing::RemoveMember(entries, "_rels/.rels");
  return entries;
}

// Both prefixes end in a slash and are completed with the kind of sheet, for example "worksheet"
// or "chartsheet".
const std::string kTransitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// One <sheet> of workbook.xml, with the type and target of its relationship; a member under xl/
// of that name holds `text` as the only cell of a worksheet.
struct ListedSheet {
  std::string name;
  std::string type;
  // Used twice, as the relationship's target and, after "xl/", as the member's name. It must be a
  // plain relative path: with a leading slash, ".." or percent escapes the two would no longer
  // match.
  std::string target;
  std::string text;
};

// Position in the list gives the listing order and the ids: the first sheet gets sheetId 1 and
// rId1. Names, types and targets are pasted into attributes unescaped, so they must not contain
// quotes or markup.
std::vector<testing::ZipEntry> Listing(const std::vector<ListedSheet>& sheets) {
  auto entries = StandardPackage(OneCellSheet("unused"));
  // The standard sheet goes first, since a listing may add its own member of that name, as
  // ChartSheetFirst does, and the package would then hold it twice.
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
  // Replaces the standard workbook and its relationships once the loop has written both, closing
  // the elements opened above. The ids in the two parts agree because one loop iteration writes
  // both.
  testing::SetMember(entries, "xl/workbook.xml", workbook + "</sheets></workbook>");
  testing::SetMember(entries, "xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  return entries;
}

// Chart, dialog and macro sheets hold worksheet XML here, so reading one instead of the
// worksheet would show.
std::vector<testing::ZipEntry> ChartSheetFirst() {
  // Both targets end in sheet1.xml and the chart is listed first with rId1, so only the
  // relationship type tells them apart. Index 0 has to be "Data".
  return Listing({{"Chart1", kTransitional + "chartsheet", "chartsheets/sheet1.xml", "the chart"},
                  {"Data", kTransitional + "worksheet", "worksheets/sheet1.xml", "the data"}});
}

// Worksheets stand fourth and sixth, so skipped sheets come both before the first worksheet and
// between the two. Index 1 must skip the chart and give "second worksheet".
std::vector<testing::ZipEntry> EveryOtherKindAmongWorksheets() {
  return Listing({{"Dialog", kTransitional + "dialogsheet", "dialogsheets/d.xml", "a dialog"},
                  {"Macro", kTransitional + "xlMacrosheet", "macrosheets/m.xml", "a macro sheet"},
                  {"Intl", kTransitional + "xlIntlMacrosheet", "macrosheets/i.xml", "an international macro sheet"},
                  {"First", kTransitional + "worksheet", "worksheets/a.xml", "first worksheet"},
                  {"Chart", kTransitional + "chartsheet", "chartsheets/c.xml", "a chart"},
                  {"Second", kTransitional + "worksheet", "worksheets/b.xml", "second worksheet"}});
}

// Just the relationship types are strict here; Listing writes the same namespaces into
// workbook.xml as for the other cases. The worksheet comes last, so a kind not recognized as
// something else would push it off index 0.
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
  // Flags left out of the initializer keep their defaults, so {} means plain headers.
  testing::MemberLayout layout;  // its name is filled in for each member
  bool stored;
};

class XlsxZipLayout : public ::testing::TestWithParam<LayoutCase> {};

// The same two cells are expected for each layout, one of them through the shared strings, so the
// sheet and the shared-strings part both have to be unpacked correctly.
TEST_P(XlsxZipLayout, ReadsMembersWhateverWaysTheirSizesAreWritten) {
  const LayoutCase& c = GetParam();
  auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2019</v></c></row>)"),
                                 SharedStringsXml({"<t>Ministry</t>"}));
  std::vector<testing::MemberLayout> layouts;
  for (testing::ZipEntry& entry : entries) {
    // Has to be set before BuildZip below, which does the packing. Stored data with a data
    // descriptor is the hard case: unlike a deflate stream, it has no end mark of its own, so its
    // length must be known from elsewhere.
    entry.stored = c.stored;
    // A copy per member, because the case is shared and const while the name differs. One layout
    // is made for each entry, in the order of the entries.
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
  // workbook_close both writes the file and frees the workbook with its worksheets, so the file is
  // not complete until this has run.
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// A workbook saved by libxlsxwriter, read back through the path overload.
TEST(XlsxWriterWorkbook, ReadsBackWhatWasWritten) {
  testing::TempDir dir;
  const auto path = dir / "written.xlsx";
  {
    std::unique_ptr<lxw_workbook, XlsxWriterFree> book(workbook_new(path.c_str()));
    ASSERT_TRUE(book) << "libxlsxwriter could not start a workbook";
    // The worksheets belong to the workbook. These pointers are not freed here and dangle once
    // book is reset.
    lxw_worksheet* first = workbook_add_worksheet(book.get(), "Salaries");
    lxw_worksheet* second = workbook_add_worksheet(book.get(), "Notes");
    worksheet_write_string(first, 0, 0, "employer", nullptr);
    worksheet_write_string(first, 0, 1, "surname", nullptr);
    worksheet_write_string(first, 0, 2, "salary_paid", nullptr);
    // The characters <, >, & and the quotes have to be escaped in the XML and must come back as
    // written.
    worksheet_write_string(first, 1, 0, "Ministry of <Roads> & \"Bridges\"", nullptr);
    worksheet_write_string(first, 1, 1, "O'NEIL", nullptr);
    worksheet_write_number(first, 1, 2, 167113.9, nullptr);
    // Rows and columns are zero-based, so this is B4 and row 3 is left out altogether; it must be
    // read back as an empty row. The "_x" at the end is not a complete _xHHHH_ escape and has to
    // stay plain text.
    worksheet_write_string(first, 3, 1, "line\rbreak_x", nullptr);
    // Booleans come back as numbers, so D4 is expected as 1.
    worksheet_write_boolean(first, 3, 3, 1, nullptr);
    // The last argument is the stored result. Reading must return "cached" and not evaluate the
    // formula, which would give the text of A2.
    worksheet_write_formula_str(first, 4, 0, "=A2", nullptr, "cached");
    worksheet_write_number(first, 4, 4, 1.5e-2, nullptr);
    worksheet_write_string(second, 0, 0, "other", nullptr);
    // Closes the workbook and thereby writes the file, which must happen before it is opened for
    // reading below.
    book.reset();
  }
  auto workbook = OpenXlsxWorkbook(path);
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"Salaries", "Notes"}));
  SheetExtent extent;
  // A width of 5 matches the last used column, E, so shorter rows are padded with empty texts up
  // to it.
  const Rows rows = ReadRows(*workbook, 0, 7, 5, &extent);
  const Rows expected = {
      {"employer", "surname", "salary_paid", "", ""},
      {"Ministry of <Roads> & \"Bridges\"", "O'NEIL", 167113.9, "", ""},
      {"", "", "", "", ""},
      {"", "line\rbreak_x", "", 1, ""},
      {"cached", "", "", "", 0.015},
  };
  EXPECT_EQ(rows, expected) << "read\n" << Describe(rows);
  // Cell E5, written at row 4 and column 4, sets both counts.
  EXPECT_TRUE(extent.row_count == 5 && extent.column_count == 5) << extent.row_count << " x " << extent.column_count;
  // Read from the same open workbook after the first sheet, so one scan must not disturb the next.
  EXPECT_EQ(ReadRows(*workbook, 1, 7, 1), (Rows{{"other"}})) << "the second sheet";
}

}  // namespace
}  // namespace parvane
