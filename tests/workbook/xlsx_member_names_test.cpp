// SPDX-License-Identifier: MIT
// Member names as zip tools write them: a package repacked on Windows may name its members with
// backslashes ("xl\workbook.xml"), which read as their '/' names, but never climb out of it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/xlsx_reader.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane {
namespace {

using testing::ZipEntry;
using Rows = std::vector<std::vector<CellValue>>;

std::vector<ZipEntry> Standard(const std::string& text) {
  return testing::StandardPackage(
      testing::SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2019</v></c></row>)"),
      testing::SharedStringsXml({"<t>" + text + "</t>"}));
}

std::string Backslashed(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

std::vector<ZipEntry> EveryNameBackslashed() {
  auto entries = Standard("repacked");
  for (ZipEntry& entry : entries) entry.name = Backslashed(entry.name);
  return entries;
}

// The sheet under both spellings: the one written with '/' is the part.
std::vector<ZipEntry> BothSpellings() {
  auto entries = Standard("slashed");
  entries.push_back({"xl\\worksheets\\sheet1.xml",
                     testing::SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>1</v></c></row>)")});
  return entries;
}

// The sheet only under a name that starts above the package's root.
std::vector<ZipEntry> SheetAboveTheRoot() {
  auto entries = Standard("unused");
  for (ZipEntry& entry : entries) {
    if (entry.name == "xl/worksheets/sheet1.xml") entry.name = "..\\xl\\worksheets\\sheet1.xml";
  }
  return entries;
}

// The workbook part only under a name that climbs out and back in.
std::vector<ZipEntry> WorkbookThroughDotDot() {
  auto entries = Standard("unused");
  for (ZipEntry& entry : entries) {
    if (entry.name == "xl/workbook.xml") entry.name = "xl\\..\\..\\xl\\workbook.xml";
  }
  return entries;
}

struct NameCase {
  const char* what;
  std::function<std::vector<ZipEntry>()> make;
  Rows rows;            // when read
  std::string place;    // when refused
  std::string problem;  // when refused
};

class XlsxMemberNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(XlsxMemberNames, ReadBackslashesAsSlashesInsideThePackageOnly) {
  const NameCase& c = GetParam();
  try {
    auto workbook = OpenXlsxWorkbook(testing::BuildZip(c.make()), "names.xlsx");
    EXPECT_EQ(testing::ReadRows(*workbook, 0, 7, 2), c.rows) << c.what << ": read other rows";
    EXPECT_TRUE(c.problem.empty()) << c.what << ": read, but should be refused with: " << c.problem;
  } catch (const FileError& error) {
    EXPECT_EQ(error.place(), c.place) << c.what << ": the error names another place";
    EXPECT_EQ(error.problem(), c.problem) << c.what << ": refused with another problem";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxMemberNames, ::testing::Values(
    NameCase{"every member named with backslashes", EveryNameBackslashed, {{"repacked", 2019}}, "", ""},
    NameCase{"a member under both spellings reads as written with '/'", BothSpellings, {{"slashed", 2019}}, "", ""},
    NameCase{"a backslash name starting above the root is not the part", SheetAboveTheRoot, {},
             "xl/worksheets/sheet1.xml", "the part is missing"},
    NameCase{"a backslash name climbing out and back is not the part", WorkbookThroughDotDot, {},
             "xl/workbook.xml", "the part is missing"}), testing::NamedByWhat{});
// clang-format on

TEST(XlsxMemberNameLookup, AFoundBackslashMemberCarriesItsSlashedName) {
  const auto package = ZipPackage::FromBytes(testing::BuildZip(EveryNameBackslashed()), "names.xlsx");
  const auto member = package.find("XL/Worksheets/Sheet1.xml");
  ASSERT_TRUE(member) << "the backslash member was not found, ignoring case";
  EXPECT_EQ(member->name, "XL/Worksheets/Sheet1.xml") << "the member found does not carry the name asked for";
  EXPECT_FALSE(package.find("xl/worksheets")) << "a folder's prefix was taken for a member";
}

}  // namespace
}  // namespace parvane
