// SPDX-License-Identifier: MIT
// Writes the seed corpora under the folder given (fuzz/corpus): small workbooks made by
// libxlsxwriter, the tests' zip builder and XlsWriter, the parts inside them, and report records.
// Usage: make_seed_corpus FOLDER
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/report_records.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"
#include "tests/workbook/biff_test_stream.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/xls/biff_format.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/xls_writer.h"
#include "workbook/xlsx/inflate_stream.h"
#include "workbook/xlsx/zip_package.h"

namespace {

using parvane::CellValue;
using parvane::testing::SheetRows;
namespace fs = std::filesystem;

// A small part of a package is read whole; the seeds stay far below this.
constexpr std::uint64_t kMaxSeedPartBytes = 1024 * 1024;

// Goes by the vector's length, so zero bytes inside a workbook are kept.
std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Write(const fs::path& path, std::string_view bytes) {
  // Lets the program start from a corpus folder that does not exist yet.
  fs::create_directories(path.parent_path());
  parvane::testing::WriteFile(path, bytes);
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
}

// Unpacks one part of a workbook, so that the targets reading bare XML get the same content as the
// one reading whole packages.
std::string Member(const fs::path& xlsx, const std::string& name) {
  const auto package = parvane::ZipPackage::Open(xlsx);
  const auto member = package.find(name);
  // Nothing in this program catches this, so a missing part ends the run instead of leaving out a
  // seed.
  if (!member) throw std::runtime_error(xlsx.string() + " has no " + name);
  parvane::InflateStream stream(package, *member, kMaxSeedPartBytes, parvane::InflateStream::Mode::InCaller);
  std::string text(kMaxSeedPartBytes, '\0');
  // A read may return less than asked, so each one continues where the last ended until one
  // returns 0. The text is then cut from the full limit to the length read.
  std::size_t length = 0;
  while (const std::size_t n = stream.read(text.data() + length, text.size() - length)) length += n;
  text.resize(length);
  return text;
}

// One person with two years, another with letters outside ASCII, and a last row of edge values:
// empty names, a negative salary, a tiny benefit and a year of 1e300, which no long can hold.
SheetRows SalaryRows() {
  return {
      {"employer", "surname", "given name", "position", "salary paid", "taxable benefits", "year"},
      {"ACME GMBH", "QUILLFEATHER", "MARGOT", "CLERK", 41250.5, 1200, 2019},
      {"ACME GMBH", "QUILLFEATHER", "MARGOT", "SENIOR CLERK", 44800, 0, 2020},
      {"NORDLICHT AG", "ÖZTÜRK", "ŞEYMA", "ENGINEER", 72000, 350.25, 2021},
      {"", "DUPONT", "", "", -1, 1e-300, 1e300},
  };
}

void XlsxSeeds(const fs::path& corpus, const fs::path& scratch) {
  using namespace parvane::testing;
  // The workbook goes to the scratch folder first because Member opens it by path; the corpus then
  // gets the whole file and two of its parts.
  const fs::path written = scratch / "salaries.xlsx";
  WriteXlsx(written, SalaryRows());
  Write(corpus / "xlsx" / "libxlsxwriter-salaries.xlsx", ReadFile(written));
  Write(corpus / "worksheet" / "libxlsxwriter-salaries-sheet.xml", Member(written, "xl/worksheets/sheet1.xml"));
  Write(corpus / "shared_strings" / "libxlsxwriter-salaries-strings.xml", Member(written, "xl/sharedStrings.xml"));

  // Covers the cell types for inline text, formula text, boolean, shared string, number and error.
  // Row 1 skips columns, row 2 is absent, and the cells of row 4 carry no reference, so their
  // columns follow from their order.
  const std::string inline_rows =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ACME &amp; CO</t></is></c><c r="C1" t="str"><v>formula text</v></c>)"
      R"(<c r="D1" t="b"><v>1</v></c><c r="G1"><v>2019</v></c></row>)"
      R"(<row r="3" spans="1:7"><c r="B3" t="s"><v>1</v></c><c r="F3"><v>-1.5E+3</v></c></row>)"
      R"(<row r="4"><c t="s"><v>0</v></c><c><v>7</v></c><c t="e"><v>#N/A</v></c></row>)";
  // Cell B3 above refers to index 1, the rich text, whose two runs join to one string while the
  // phonetic run is not part of it. The last string has an escaped carriage return and a character
  // reference.
  const std::vector<std::string> shared = {
      "<t>plain</t>",
      R"(<r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve"> text</t></r><rPh sb="0" eb="1"><t>ph</t></rPh>)",
      "<t>line_x000D_break &#x263A;</t>",
  };
  Write(corpus / "xlsx" / "inline-rich-and-sparse-rows.xlsx",
        AsString(BuildZip(StandardPackage(SheetXml(inline_rows), SharedStringsXml(shared)))));
  auto stored = StandardPackage(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)"),
                                SharedStringsXml({"<t>stored</t>"}));
  // Stored members lie in the zip uncompressed, so this package is read without inflating. The
  // flag goes on every member, not just the sheet.
  for (auto& entry : stored) entry.stored = true;
  Write(corpus / "xlsx" / "stored-members.xlsx", AsString(BuildZip(stored)));

  Write(corpus / "worksheet" / "inline-rich-and-sparse-rows.xml", SheetXml(inline_rows));
  // Here the element names carry a namespace prefix, a text sits in CDATA with a bare <, a number
  // has spaces around it and a comment stands between two cells. XFD is the last of the 16,384
  // columns.
  Write(corpus / "worksheet" / "prefixed-and-cdata.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
        R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t><![CDATA[a<b]]></x:t></x:is></x:c>)"
        R"(<x:c r="B2"><x:v> 12 </x:v></x:c><!-- note --><x:c r="XFD2"><x:v>1</x:v></x:c></x:row>)"
        R"(</x:sheetData></x:worksheet>)");
  Write(corpus / "shared_strings" / "rich-phonetic-escapes.xml", SharedStringsXml(shared));
  // An empty item, one made of entities alone and one with a single run. The count of 4 is the
  // uses in cells and may differ from the three items that uniqueCount gives.
  Write(
      corpus / "shared_strings" / "empty-and-unique-count.xml",
      R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="3">)"
      R"(<si><t/></si><si><t>&lt;&gt;&quot;&apos;</t></si><si><r><t>a</t></r></si></sst>)");
}

// What other writers save: formula texts with escapes, date cells in the 1904 system, member
// names with backslashes.
void OtherWritersXlsxSeeds(const fs::path& corpus) {
  using namespace parvane::testing;
  // In B1, _x005F_ stands for an underscore, so the text reads _x0041_ and is not decoded again to
  // A; the two escapes after it are a surrogate pair that makes one character. The date cells hold
  // a date with a time, a date alone and a time alone.
  const std::string rows =
      R"(<row r="1"><c r="A1" t="str"><f>A2&amp;CHAR(13)</f><v>abc_x000D_)"
      "\n"
      R"(def</v></c>)"
      R"(<c r="B1" t="str"><v>_x005F_x0041_ _xD83D__xDE00_</v></c><c r="C1" t="d"><v>2021-01-01T10:10:10</v></c>)"
      R"(<c r="D1" t="d"><v>1904-01-01</v></c><c r="E1" t="d"><v>12:30:00.5Z</v></c></row>)";
  auto dated = StandardPackage(SheetXml(rows));
  // Gives the workbook the 1904 date system, in which the 1904-01-01 of cell D1 is day 0.
  SetMember(
      dated, "xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/>)"
      R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  Write(corpus / "xlsx" / "str-escapes-and-date-cells-1904.xlsx", AsString(BuildZip(dated)));
  // The date system is set in the workbook part, so the bare sheet does not carry it; the
  // worksheet target reads these dates by the 1900 system.
  Write(corpus / "worksheet" / "str-escapes-and-date-cells.xml", SheetXml(rows));

  // Indented, with a style on every cell, as other spreadsheet programs save a sheet: the bytes
  // between a cell's tags repeat from row to row, and here and there they differ.
  std::string indented;
  for (int row = 1; row <= 6; ++row) {
    const std::string n = std::to_string(row);
    // Rows 1 to 3 repeat the same bytes between the tags; row 4 then changes a style number, and
    // row 5 below has a space inside a closing tag. A reader that expects the pattern of the
    // previous row has to notice both.
    const std::string style = row == 4 ? "3" : "2";
    // The shared index alternates between 1 and 0. The row number is put before the digits, so row
    // 1 holds 12345.670000000000073, with more digits than a double can keep.
    indented += "<row r=\"" + n + "\">\n  <c r=\"A" + n + "\" s=\"" + style + "\" t=\"s\">\n    <v>" +
                std::to_string(row % 2) + "</v>\n  </c>\n  <c r=\"B" + n + "\" s=\"1\">\n    <v>" + n +
                "2345.670000000000073</v>\n  </c" + (row == 5 ? " " : "") + ">\n</row>\n";
  }
  Write(corpus / "worksheet" / "indented-styled-rows.xml", SheetXml(indented));

  auto repacked = StandardPackage(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"),
                                  SharedStringsXml({"<t>repacked</t>"}));
  for (auto& entry : repacked) {
    for (char& c : entry.name) {
      // A name such as xl/workbook.xml becomes xl\workbook.xml throughout the package, so a lookup
      // with forward slashes finds its part only if the reader treats the two alike.
      if (c == '/') c = '\\';
    }
  }
  Write(corpus / "xlsx" / "backslash-member-names.xlsx", AsString(BuildZip(repacked)));
}

void XlsSeeds(const fs::path& corpus) {
  using namespace parvane::testing;
  parvane::XlsWriter cpi;
  const auto data = cpi.AddSheet("Data");
  cpi.Write(data, 0, 0, "year");
  cpi.Write(data, 0, 1, "CPI");
  // Rows 1 to 20 are the years 2000 to 2019. The CPI climbs from -0.6 through about 0 in row 7,
  // and each fourth row, 2003 being the first, has the text n/a instead of a number.
  for (std::uint32_t row = 1; row <= 20; ++row) {
    cpi.Write(data, row, 0, 1999.0 + row);
    cpi.Write(data, row, 1, row % 4 == 0 ? CellValue("n/a") : CellValue(0.1 * row - 0.7));
  }
  Write(corpus / "xls" / "cpi-table.xls", AsString(cpi.Bytes()));

  parvane::XlsWriter two;
  // The check mark lies outside Latin-1, so the sheet name cannot be kept at one byte per
  // character.
  const auto first = two.AddSheet("Tëxt ✓");
  two.Write(first, 0, 0, "Ünïcødé");
  two.Write(first, 2, 5, std::numeric_limits<double>::quiet_NaN());
  // Column 255 is the last one BIFF addresses, counted from 0. This cell and the one before it
  // hold values that are not finite.
  two.Write(first, 3, 255, -std::numeric_limits<double>::infinity());
  const auto second = two.AddSheet("Second");
  // Row 65535 is the last of a BIFF8 sheet, so its only cell comes after 65,535 rows without any.
  two.Write(second, 65535, 0, "last row");
  Write(corpus / "xls" / "two-sheets-edges.xls", AsString(two.Bytes()));

  // Texts over three SST records, which FreeXL read past their records.
  parvane::XlsWriter latin;
  // A BIFF8 record holds at most 8,224 bytes of data, so two can take 16,448. These 20,000
  // one-byte characters need a third, as do the 18,000 bytes of the Cyrillic text below.
  latin.Write(latin.AddSheet("Data"), 0, 0, std::string(20000, 'a'));
  Write(corpus / "xls" / "sst-text-over-three-records-latin1.xls", AsString(latin.Bytes()));
  parvane::XlsWriter wide;
  std::string cyrillic;
  // Appended in a loop because the letter takes two bytes in UTF-8, and the string constructor
  // repeats only a single char.
  for (int i = 0; i < 9000; ++i) cyrillic += "ж";
  wide.Write(wide.AddSheet("Data"), 0, 0, cyrillic);
  Write(corpus / "xls" / "sst-text-over-three-records-utf16.xls", AsString(wide.Bytes()));

  // Sheets claiming every cell, for which FreeXL allocated 270 MB each at open.
  parvane::XlsWriter full;
  // One cell in the bottom right corner is enough to stretch a sheet's extent over 65,536 x 256,
  // or 16,777,216, cells.
  for (const char* name : {"One", "Two"}) full.Write(full.AddSheet(name), 65535, 255, 1.0);
  Write(corpus / "xls" / "dimension-claims-two-full-sheets.xls", AsString(full.Bytes()));

  // A sheet without a single cell, the opposite edge to the full ones.
  parvane::XlsWriter empty;
  empty.AddSheet("Empty");
  Write(corpus / "xls" / "empty-sheet.xls", AsString(empty.Bytes()));

  // A password-protected .xlsx: its package encrypted in a compound file.
  const std::vector<parvane::CompoundStream> encrypted = {{"EncryptionInfo", {4, 0, 4, 0, 0x40, 0, 0, 0}},
                                                          {"EncryptedPackage", std::vector<std::uint8_t>(4096, 0x5A)}};
  Write(corpus / "xls" / "encrypted-package.xls", AsString(parvane::CompoundFileBytes(encrypted)));

  // An SST claiming 7,668 strings that holds two, then EXTSST, as one writer saves it.
  RecordBytes sst;
  // Both counts claim 7,668, but the table ends after an 8-bit and a 16-bit text. Reading has to
  // stop at the record's end and not at the count.
  sst.u32(7668).u32(7668).text8("first").text16(u"второй");
  const std::vector<BiffRecord> globals = {{parvane::biff::kSstId, sst},
                                           {parvane::biff::kExtSstId, RecordBytes().u16(8).u32(0).u16(0).u16(0)}};
  // The two cells refer to indexes 1 and 0, both among the strings really there and in reverse
  // order, so a mix-up of the two would show.
  Write(corpus / "xls" / "sst-count-overstating-its-strings.xls",
        AsString(BiffFile(BiffVersion::kBiff8, globals,
                          {BiffSheet{"Data",
                                     0,
                                     0x0010,
                                     {{parvane::biff::kLabelSstId, Cell(0, 0).u32(1)},
                                      {parvane::biff::kLabelSstId, Cell(1, 0).u32(0)}}}})));
}

void ReportSeeds(const fs::path& corpus) {
  using parvane::fuzz::Record;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Record> history;
  // Salaries rise from 40000 to 49000 and the CPI from -0.4 to 0.5, crossing 0 in 2004. The change
  // is a fixed 2.5, not worked out from the salaries, and is empty text in the first year.
  for (int year = 2000; year < 2010; ++year) {
    history.push_back(Record{"ACME GMBH", "QUILLFEATHER", "MARGOT", "CLERK", 40000.0 + 1000 * (year - 2000), 0.0,
                             static_cast<double>(year), 0.1 * (year - 2004), year == 2000 ? CellValue("") : 2.5});
  }
  Write(corpus / "report_round_trip" / "ten-years.bin", AsString(parvane::fuzz::EncodeRecords(history)));
  // The first record has a character beyond 16 bits, then NaN, both infinities, negative zero and
  // the smallest denormal. The second is empty text throughout. The third joins long texts with
  // numbers near the limits of a double and just past 32-bit and 16-bit ranges.
  const std::vector<Record> odd = {
      Record{"ÖZTÜRK ✓ 𝄞", "", "", "", nan, inf, -inf, -0.0, std::numeric_limits<double>::denorm_min()},
      Record{"", "", "", "", "", "", "", "", ""},
      Record{std::string(3000, 'x'), "", "", "", 1e308, -1e-308, 2147483648.0, 65536.0, std::string(1500, 'e')},
  };
  Write(corpus / "report_round_trip" / "special-numbers-and-texts.bin", AsString(parvane::fuzz::EncodeRecords(odd)));
  std::string cyrillic;
  for (int i = 0; i < 9000; ++i) cyrillic += "ж";
  // The length of 3 is needed: built from the literal alone, the string would end at the NUL and
  // lose the b. An Excel cell holds at most 32,767 characters, the length of the second text.
  const std::vector<Record> long_texts = {
      Record{std::string("a\0b", 3), std::string(32767, 'x'), cyrillic, std::string(1, '\0'), 1.0, "", "", "", ""},
  };
  Write(corpus / "report_round_trip" / "nul-and-longest-texts.bin", AsString(parvane::fuzz::EncodeRecords(long_texts)));
  // As many records as the format allows, each almost empty, with the text y where the year would
  // be a number.
  std::vector<Record> many(parvane::fuzz::kMaxRecords, Record{"", "", "", "", "", "", "y", "", ""});
  Write(corpus / "report_round_trip" / "thousand-years.bin", AsString(parvane::fuzz::EncodeRecords(many)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    // Returns before anything is written, so a wrong call leaves no partial corpus.
    std::fprintf(stderr, "usage: make_seed_corpus FOLDER\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  // Must outlive XlsxSeeds, which writes a workbook there and reads it back; the other three build
  // their seeds in memory.
  parvane::testing::TempDir scratch;
  XlsxSeeds(corpus, scratch.path());
  OtherWritersXlsxSeeds(corpus);
  XlsSeeds(corpus);
  ReportSeeds(corpus);
  return 0;
}
