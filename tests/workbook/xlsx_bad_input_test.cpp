// SPDX-License-Identifier: MIT
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/workbook.h"
#include "workbook/xlsx/xlsx_reader.h"

namespace parvane {
namespace {

using testing::BuildZip;
using testing::SharedStringsXml;
using testing::SheetXml;
using testing::StandardPackage;
using Bytes = std::vector<std::uint8_t>;

// These paths serve both as the zip members to change and as the place the errors are expected to
// name.
constexpr const char* kSheet = "xl/worksheets/sheet1.xml";
constexpr const char* kShared = "xl/sharedStrings.xml";

// Builds a package from raw row XML and raw shared-string XML. Nothing is escaped or checked here,
// so a case can pass broken markup such as "<t>x</si><si>" and have it reach the reader as
// written.
Bytes Package(const std::string& rows, std::vector<std::string> shared = {}) {
  return BuildZip(StandardPackage(SheetXml(rows), shared.empty() ? "" : SharedStringsXml(shared)));
}

// Starts from a package with one plain number cell and swaps the content of a single member, so an
// error can be traced to that member alone.
Bytes WithMember(const char* name, std::string content) {
  auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
  testing::SetMember(entries, name, std::move(content));
  return BuildZip(entries);
}

// The same one-cell package with a single member taken out.
Bytes Without(const char* name) {
  auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
  testing::RemoveMember(entries, name);
  return BuildZip(entries);
}

Bytes Truncated() {
  Bytes bytes = Package(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
  // A zip keeps its central directory at the end, so the first half alone has lost the index of
  // its members.
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// A stored sheet with one byte of its cell value changed after the CRC was written.
Bytes FlippedStoredByte() {
  auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1"><v>12345</v></c></row>)"));
  // Entry 4 is the sheet, so this depends on the order in which StandardPackage lists its members.
  // Stored data stands in the zip as plain text, which is what lets the search below find the
  // value.
  entries[4].stored = true;
  Bytes bytes = BuildZip(entries);
  const std::string marker = "<v>12345</v>";
  const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  // Stops the test if the value is not found, since an unchanged package would be read without the
  // error the case is about.
  if (at == bytes.end()) throw std::runtime_error("the stored value is not in the zip");
  // Index 4 in "<v>12345</v>" is the digit 2, so the value becomes 19345. That is still a valid
  // number in valid XML, which leaves the checksum as the only sign of damage.
  at[4] = '9';
  return bytes;
}

// A deflated sheet whose recorded CRC-32 (in its local header and the central directory) is off
// by one bit: the data unpacks fine, only the checksum can tell.
Bytes WrongDeflatedCrc() {
  Bytes bytes = Package(R"(<row r="1"><c r="A1"><v>12345</v></c></row>)");
  const std::string name = kSheet;
  // Offsets are counted from the "PK" signature. A local header has 30 fixed bytes before the name
  // and its CRC at 14; a central directory entry has 46 and its CRC at 16.
  constexpr std::size_t kLocalNameAt = 30;
  constexpr std::size_t kLocalCrcAt = 14;
  constexpr std::size_t kCentralNameAt = 46;
  constexpr std::size_t kCentralCrcAt = 16;
  int patched = 0;
  // The bound uses the longer of the two headers, so the signature, the CRC and the name can all
  // be read without passing the end.
  for (std::size_t i = 0; i + kCentralNameAt + name.size() <= bytes.size(); ++i) {
    if (bytes[i] != 'P' || bytes[i + 1] != 'K') continue;
    // The two bytes after "PK" tell the records apart: 3, 4 for a local header and 1, 2 for a
    // central directory entry.
    const bool local = bytes[i + 2] == 3 && bytes[i + 3] == 4;
    const bool central = bytes[i + 2] == 1 && bytes[i + 3] == 2;
    const std::size_t name_at = i + (local ? kLocalNameAt : kCentralNameAt);
    // Comparing the name as well picks out the sheet from the other members, whose headers carry
    // the same signatures.
    if ((local || central) &&
        std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(name_at))) {
      // Both copies get the same flipped bit, so they still agree with each other and differ only
      // from the real data.
      bytes[i + (local ? kLocalCrcAt : kCentralCrcAt)] ^= 1;
      ++patched;
    }
  }
  // One local header and one central entry are expected. Any other count means the package is not
  // the one this case is meant to test.
  if (patched != 2) throw std::runtime_error("the sheet's CRC fields were not found");
  return bytes;
}

// workbook.xml of a few KB packed that unpacks past the 16 MiB bound of small parts.
Bytes InflatesPastTheBound() {
  // A run of equal spaces packs extremely well: 17 MiB is 17825792 bytes against a bound of
  // 16777216, yet the zip stays small.
  const std::string bomb = "<workbook>" + std::string(17 * 1024 * 1024, ' ') + "</workbook>";
  return WithMember("xl/workbook.xml", bomb);
}

// A package whose sheet part is exactly `bytes` long (spaces pad its <sheetData>), packed as
// `layout` says.
Bytes SheetOfSize(std::size_t bytes, testing::MemberLayout layout, bool stored = false) {
  std::string xml = SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
  const std::size_t at = xml.find("</sheetData>");
  // The subtraction below is unsigned, so a sheet already longer than asked for would wrap round
  // to a huge padding length.
  if (xml.size() > bytes) throw std::runtime_error("the sheet is longer than asked for");
  // Spaces between the last row and the closing tag change the length but not the cells. The cases
  // use 8192 real bytes and vary only what the headers declare.
  xml.insert(at, bytes - xml.size(), ' ');
  auto entries = StandardPackage(xml);
  entries[4].stored = stored;
  // The name is filled in here, so each case lists just the header fields it changes.
  layout.name = kSheet;
  return testing::Relaid(BuildZip(entries), {layout});
}

// A sheet of a megabyte of distinct rows that declares 4 KiB and whose packed data is cut off
// halfway: read to its end it would be truncated, so only stopping at the declared size gives
// that error.
Bytes CutOffBombDeclaringFourKiB() {
  std::string rows;
  // Rows are added until the XML reaches a megabyte, far past the 4096 bytes that will be
  // declared.
  for (std::uint32_t row = 1; rows.size() < 1024 * 1024; ++row) {
    const std::string r = std::to_string(row);
    // The product wraps at 32 bits: row 1 gives 2654435761 and row 2 gives 1013904226. As the
    // factor is odd, no two rows share a value, and the scattered digits keep the packed data
    // large.
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(row * 2654435761u) + "</v></c></row>";
  }
  const Bytes whole = Package(rows);
  const std::size_t packed = whole.size();
  // The size is that of the whole zip, nearly all of which is this sheet, so half of it cuts the
  // packed data roughly in the middle. What remains still unpacks to far more than 4096 bytes.
  return testing::Relaid(whole, {{.name = kSheet, .declared_size = 4096, .kept_compressed_bytes = packed / 2}});
}

// A table of one string packed as `layout` says: the table is unpacked whole before it is
// parsed, or, past a size too large to hold twice, parsed as it unpacks.
Bytes SharedStringsLaidOut(testing::MemberLayout layout) {
  layout.name = kShared;
  // The one cell refers to string 0, and the table holds exactly that string, so the declared
  // layout is all that can be wrong.
  return testing::Relaid(Package(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"<t>x</t>"}), {layout});
}
// Computed from the same XML the package holds, so the sizes in the expected messages follow if
// SharedStringsXml changes. Defined ahead of the table because that table uses it.
const std::string kOneStringBytes = std::to_string(SharedStringsXml({"<t>x</t>"}).size());

// Declares an entity and leaves the root element to each case. The expected error is the refusal
// of the DTD itself, even where the content goes on to use &big;.
const std::string kDoctype = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY big "aaaaaaaaaa">]>)";

// One bad package and the error it must give. `make` is a function, so large packages are built
// when their test runs and not when the table is set up.
struct BadCase {
  const char* what;
  std::function<Bytes()> make;
  // Empty when the file as a whole is at fault. Otherwise it is the part, with the row or cell
  // added where known, such as "xl/worksheets/sheet1.xml, cell B2".
  std::string place;
  // Compared in full, so changing the wording of an error in the reader means changing it here
  // too.
  std::string problem;
};

class XlsxBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(XlsxBadInput, FailsWithTheFilePlaceAndProblem) {
  const BadCase& c = GetParam();
  const Bytes bytes = c.make();
  try {
    // Opening and scanning share one try block because an error may come from either step. The
    // table fixes what is reported, not which of the two calls reports it.
    auto workbook = OpenXlsxWorkbook(bytes, "Salaries.xlsx");
    workbook->scan_sheet(0, 7, [](const RowView&) {});
    FAIL() << c.what << ": read without an error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.file(), "Salaries.xlsx") << c.what << ": the error names the wrong file";
    // The message includes the problem, since a wrong place often means that a different error was
    // raised first.
    EXPECT_EQ(e.place(), c.place) << c.what << ": wrong place (problem was '" << e.problem() << "')";
    EXPECT_EQ(e.problem(), c.problem) << c.what << ": wrong problem";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxBadInput, ::testing::Values(
    BadCase{"not a zip", [] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }, "", "not a zip package, or the file is truncated"},
    BadCase{"truncated zip", Truncated, "", "not a zip package, or the file is truncated"},
    BadCase{"missing workbook.xml", [] { return Without("xl/workbook.xml"); }, "xl/workbook.xml", "the part is missing"},
    BadCase{"missing workbook rels", [] { return Without("xl/_rels/workbook.xml.rels"); }, "xl/_rels/workbook.xml.rels", "the part is missing"},
    BadCase{"missing sheet part", [] { return Without(kSheet); }, kSheet, "the part is missing"},
    BadCase{"malformed sheet XML", [] { return Package(R"(<row><c><v>1</c></row>)"); }, kSheet,
            "malformed XML: end tag </c> does not match <v>"},
    BadCase{"sheet cut off", [] { return WithMember(kSheet, "<worksheet><sheetData><row>"); }, kSheet,
            "malformed XML: the part ends inside <row>"},
    BadCase{"bad entity in a sheet", [] { return Package(R"(<row><c t="str"><v>&bogus;</v></c></row>)"); }, kSheet,
            "malformed XML: bad entity &bogus;"},
    BadCase{"malformed shared strings", [] { return Package(R"(<row><c t="s"><v>0</v></c></row>)", {"<t>x</si><si>"}); }, kShared,
            "malformed XML: end tag </si> does not match <t>"},
    BadCase{"shared-string index out of range", [] { return Package(R"(<row r="2"><c r="B2" t="s"><v>3</v></c></row>)", {"<t>only</t>"}); },
            std::string(kSheet) + ", cell B2", "shared-string index 3 is out of range (the table has 1)"},
    BadCase{"shared string without a table", [] { return Package(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"); },
            std::string(kSheet) + ", cell A1", "shared-string index 0 is out of range (the table has 0)"},
    BadCase{"reference past XFD", [] { return Package(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"); },
            std::string(kSheet) + ", row 1", "cell reference XFE1 is beyond column XFD"},
    BadCase{"reference past the last row", [] { return Package(R"(<row r="1048576"><c r="A1048577"><v>1</v></c></row>)"); },
            std::string(kSheet) + ", row 1048576", "cell reference A1048577 is beyond row 1048576"},
    BadCase{"row past the last row", [] { return Package(R"(<row r="1048577"><c><v>1</v></c></row>)"); }, kSheet,
            "row 1048577 is beyond row 1048576"},
    BadCase{"rows out of order", [] { return Package(R"(<row r="3"/><row r="2"/>)"); }, std::string(kSheet) + ", row 2",
            "the row comes after row 3"},
    BadCase{"bad number", [] { return Package(R"(<row r="1"><c r="A1"><v>12abc</v></c></row>)"); }, std::string(kSheet) + ", cell A1",
            "bad number '12abc'"},
    BadCase{"number of minus infinity", [] { return Package(R"(<row r="1"><c r="A1"><v>-inf</v></c></row>)"); },
            std::string(kSheet) + ", cell A1", "bad number '-inf'"},
    BadCase{"number with two signs", [] { return Package(R"(<row r="1"><c r="A1"><v>+-5</v></c></row>)"); },
            std::string(kSheet) + ", cell A1", "bad number '+-5'"},
    BadCase{"zip bomb in a small part", InflatesPastTheBound, "xl/workbook.xml", "the part is larger than 16 MiB when unpacked"},
    BadCase{"DOCTYPE in the sheet", [] { return WithMember(kSheet, kDoctype + "<worksheet/>"); }, kSheet, "a DTD is not allowed"},
    BadCase{"DOCTYPE in shared strings",
            [] {
              // The sheet has no rows, so nothing refers to the table. Its DTD must be refused all
              // the same.
              auto entries = StandardPackage(SheetXml(""), kDoctype + "<sst><si><t>&big;</t></si></sst>");
              return BuildZip(entries);
            },
            kShared, "a DTD is not allowed"},
    BadCase{"DOCTYPE in workbook.xml", [] { return WithMember("xl/workbook.xml", kDoctype + "<workbook>&big;</workbook>"); },
            "xl/workbook.xml", "a DTD is not allowed"},
    BadCase{"malformed workbook.xml", [] { return WithMember("xl/workbook.xml", "<workbook><sheets></workbook>"); },
            "xl/workbook.xml", "malformed XML: mismatched tag at line 1"},
    BadCase{"CRC mismatch in a deflated member", WrongDeflatedCrc, kSheet, "the part is damaged (its checksum does not match)"},
    BadCase{"CRC mismatch in a stored member", FlippedStoredByte, kSheet, "the part is damaged (its checksum does not match)"},
    BadCase{"only a chart sheet",
            [] {
              // The target part exists and is a readable worksheet, but its relationship has the
              // chart-sheet type. The error therefore has to come from the type, not from the path
              // or the content.
              auto entries = StandardPackage(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
              testing::SetMember(entries, "xl/_rels/workbook.xml.rels",
                                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                 R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" )"
                                 R"(Target="worksheets/sheet1.xml"/></Relationships>)");
              return BuildZip(entries);
            },
            "xl/workbook.xml", "the workbook lists no worksheet, only chart, dialog or macro sheets"},
    BadCase{"deflated member longer than its headers declare", [] { return SheetOfSize(8192, {.declared_size = 4096}); },
            kSheet, "the part unpacks to more than the 4096 bytes its zip headers declare"},
    BadCase{"deflated member shorter than its headers declare", [] { return SheetOfSize(8192, {.declared_size = 8193}); },
            kSheet, "the part unpacks to 8192 bytes, fewer than the 8193 bytes its zip headers declare"},
    BadCase{"stored member longer than its headers declare", [] { return SheetOfSize(8192, {.declared_size = 4096}, true); },
            kSheet, "the part unpacks to more than the 4096 bytes its zip headers declare"},
    BadCase{"stored member shorter than its headers declare, which libzip refuses itself",
            [] { return SheetOfSize(8192, {.declared_size = 1 << 20}, true); }, kSheet, "the zip package is damaged"},
    BadCase{"zip64 member with a data descriptor longer than declared",
            [] { return SheetOfSize(8192, {.zip64 = true, .data_descriptor = true, .declared_size = 4096}); }, kSheet,
            "the part unpacks to more than the 4096 bytes its zip headers declare"},
    BadCase{"zip64 member shorter than declared", [] { return SheetOfSize(8192, {.zip64 = true, .declared_size = 1 << 20}); },
            kSheet, "the part unpacks to 8192 bytes, fewer than the 1 MiB its zip headers declare"},
    BadCase{"data-descriptor member shorter than declared",
            [] { return SheetOfSize(8192, {.data_descriptor = true, .declared_size = 10000}); }, kSheet,
            "the part unpacks to 8192 bytes, fewer than the 10000 bytes its zip headers declare"},
    BadCase{"member declaring more than a sheet may hold", [] { return SheetOfSize(8192, {.zip64 = true, .declared_size = 8ULL << 30}); },
            kSheet, "the part unpacks to 8192 bytes, fewer than the 8 GiB its zip headers declare"},
    BadCase{"shared strings longer than their headers declare", [] { return SharedStringsLaidOut({.declared_size = 16}); },
            kShared, "the part unpacks to more than the 16 bytes its zip headers declare"},
    BadCase{"shared strings shorter than their headers declare",
            [] { return SharedStringsLaidOut({.declared_size = 100000}); }, kShared,
            "the part unpacks to " + kOneStringBytes + " bytes, fewer than the 100000 bytes its zip headers declare"},
    BadCase{"shared strings declaring more than is held unpacked",
            [] { return SharedStringsLaidOut({.zip64 = true, .declared_size = 8ULL << 30}); }, kShared,
            "the part unpacks to " + kOneStringBytes + " bytes, fewer than the 8 GiB its zip headers declare"},
    BadCase{"empty member declaring bytes",
            [] { return testing::Relaid(WithMember(kSheet, ""), {{.name = kSheet, .declared_size = 100}}); }, kSheet,
            "the part unpacks to 0 bytes, fewer than the 100 bytes its zip headers declare"},
    BadCase{"bomb declaring 4 KiB stops there, not at its cut-off end", CutOffBombDeclaringFourKiB, kSheet,
            "the part unpacks to more than the 4096 bytes its zip headers declare"}), testing::NamedByWhat{});
// clang-format on

TEST(XlsxErrors, NamesAMissingFileAndAFolder) {
  testing::TempDir dir;
  try {
    // Opened by path, unlike the table's cases, which pass bytes. Here the file system is what
    // goes wrong.
    OpenWorkbook(dir / "absent.xlsx");
    FAIL() << "a missing file was opened";
  } catch (const FileError& e) {
    // The place must be empty, as there is no part inside a missing file to point at.
    EXPECT_TRUE(e.place().empty() && e.problem() == "the file does not exist") << e.place() << ": " << e.problem();
  }
  try {
    OpenWorkbook(dir.path());
    FAIL() << "a folder was opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.problem(), "it is a folder, not a workbook");
  }
}

TEST(XlsxErrors, BrokenSharedStringsFailBeforeAnyRowIsHandedOut) {
  // Opened outside the EXPECT_THROW, so opening has to succeed and the error must come from the
  // scan. The sheet's one cell is a plain number and the bad entity sits in the second string, so
  // only reading the whole table first can find it.
  auto workbook = OpenXlsxWorkbook(
      Package(R"(<row r="1"><c r="A1"><v>1</v></c></row>)", {"<t>fine</t>", "<t>&oops;</t>"}), "Salaries.xlsx");
  // Counts callbacks. A caller that acts on rows as they arrive would otherwise have used some of
  // them before learning that the file is broken.
  std::size_t rows = 0;
  EXPECT_THROW(workbook->scan_sheet(0, 7, [&](const RowView&) { ++rows; }), FileError);
  EXPECT_EQ(rows, 0u) << "rows were handed out before the shared strings were read whole";
}

TEST(XlsxErrors, AskingForASheetPastTheLastOne) {
  auto workbook = OpenXlsxWorkbook(Package(""), "Salaries.xlsx");
  try {
    // Sheets are indexed from 0, so index 1 is just past the only sheet. The message counts from 1
    // and calls it number 2.
    workbook->scan_sheet(1, 7, [](const RowView&) {});
    FAIL() << "a sheet that does not exist was scanned";
  } catch (const FileError& e) {
    EXPECT_EQ(e.problem(), "the workbook has no sheet number 2");
  }
}

}  // namespace
}  // namespace parvane
