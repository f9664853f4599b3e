// SPDX-License-Identifier: MIT
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "workbook/file_error.h"
#include "workbook/table.h"
#include "workbook/workbook.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/xls_writer.h"

namespace parvane {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Exercises opening workbooks from disk end to end: files are made with XlsWriter,
// CompoundFileBytes or plain bytes, then opened through OpenWorkbook or Table::Read. One test
// shows that content decides the format, one that unsuitable files are refused with a fixed
// wording, and one that a table survives being written and read. All files lie in TempDir folders
// that vanish at scope end.
TEST(XlsOpenWorkbook, RecognisesAnXlsByItsContentWhateverItsName) {
  XlsWriter writer;
  const auto sheet = writer.AddSheet("Data");
  writer.Write(sheet, 0, 0, "year");
  writer.Write(sheet, 1, 0, 2019);
  TempDir folder;
  writer.Save(folder / "x.xlsx");
  const auto workbook = OpenWorkbook(folder / "x.xlsx");
  EXPECT_EQ(workbook->sheet_names(), std::vector<std::string>{"Data"}) << "not read as the .xls it is";
  CellValue read;
  workbook->scan_sheet(0, 8, [&](const RowView& row) {
    // Row 0 holds the header "year"; the number was written to row 1. to_value makes a CellValue
    // that the test can compare once the scan is over.
    if (row.index == 1) read = row.cell(0).to_value();
  });
  EXPECT_EQ(read, CellValue(2019)) << "the cell did not read";
}

// A compound file holding the named streams, a few bytes each, as `path`.
void WriteCompoundFileOf(const std::filesystem::path& path, const std::vector<std::string>& streams) {
  std::vector<CompoundStream> held;
  for (const std::string& name : streams) held.push_back(CompoundStream{name, {1, 2, 3, 4}});
  const std::vector<std::uint8_t> bytes = CompoundFileBytes(held);
  // Built from the iterator pair, so that zero bytes in the file are kept and do not end the text
  // early.
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// make puts the unsuitable thing at the path it is given, or does nothing for the missing file;
// problem is the exact wording expected from the FileError.
struct OpenFailureCase {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  const char* problem;
};

TEST(XlsOpenWorkbook, RefusesWhatIsNoWorkbookWithAReadableProblem) {
  // The BIFF4 bytes are passed with their length of 8 because the literal contains zero bytes:
  // taken as a plain C string, it would end after the first three.
  const std::vector<OpenFailureCase> cases = {
      {"a missing file", [](const std::filesystem::path&) {}, "the file does not exist"},
      {"zero bytes", [](const std::filesystem::path& path) { WriteFile(path, ""); }, "the file is empty"},
      {"a text file", [](const std::filesystem::path& path) { WriteFile(path, "year,CPI\n2019,1.9\n"); },
       "not a workbook"},
      {"a folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
       "it is a folder, not a workbook"},
      // Known by its BOF record alone and handed to the .xls reader, which names its version.
      {"a bare BIFF4 stream",
       [](const std::filesystem::path& path) { WriteFile(path, std::string("\x09\x04\x04\x00\x00\x00\x10\x00", 8)); },
       "the file is an Excel 4.0 worksheet (BIFF4), which this program does not read (Excel 5.0 and later workbooks "
       "only)"},
      {"an .xlsx saved with a password: its package encrypted in a compound file",
       [](const std::filesystem::path& path) {
         // Both streams together are what gets reported as password protection. The next case
         // leaves out EncryptionInfo and must fall back to the general refusal.
         WriteCompoundFileOf(path, {"EncryptionInfo", "EncryptedPackage"});
       },
       "the workbook is password-protected"},
      {"a compound file with an encrypted package but nothing to decrypt it",
       [](const std::filesystem::path& path) { WriteCompoundFileOf(path, {"EncryptedPackage"}); },
       "not a BIFF workbook"},
  };
  for (const OpenFailureCase& c : cases) {
    // A new folder for each case, since all of them use the same file name and one case's file
    // would otherwise be there for the next. The shared .xls ending also means that the name
    // cannot tell the cases apart.
    TempDir folder;
    const auto path = folder / "Inflation_CPI.xls";
    c.make(path);
    try {
      OpenWorkbook(path);
      ADD_FAILURE() << c.what << ": opened without an error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.kind(), FileError::Kind::Read) << c.what << ": not a read error";
      EXPECT_EQ(error.problem(), c.problem) << c.what << ": the problem is worded wrongly";
    }
  }
}

TEST(XlsOpenWorkbook, ReportWrittenAsXlsReadsBackAsATable) {
  const std::vector<std::string> header = {"employer",         "surname", "given_name", "position",     "salary_paid",
                                           "taxable_benefits", "year",    "CPI",        "salary_change"};
  XlsWriter writer;
  const auto sheet = writer.AddSheet("Data");
  for (std::uint16_t c = 0; c < header.size(); ++c) writer.Write(sheet, 0, c, header[c]);
  // The CPI column mixes the number -0.4 with the text "1.9", which must come back as text and not
  // be turned into a number. The rows also cover an empty text, a zero and letters outside ASCII.
  const std::vector<std::vector<CellValue>> rows = {
      {"Ontario Power", "Núñez", "Zoë", "Engineer", 85000.5, 1200.0, 2019, -0.4, ""},
      {"Ontario Power", "Núñez", "Zoë", "Engineer", 87000.0, 0.0, 2020, "1.9", 2.35},
  };
  for (std::uint32_t r = 0; r < rows.size(); ++r) {
    // The header takes sheet row 0, so rows[0] goes to sheet row 1. Reading takes the header off
    // again, and table row 0 is rows[0].
    for (std::uint16_t c = 0; c < rows[r].size(); ++c) writer.Write(sheet, r + 1, c, rows[r][c]);
  }
  TempDir folder;
  std::filesystem::create_directory(folder / "Output");
  writer.Save(folder / "Output" / "data.xls");
  const Table table = Table::Read(folder / "Output" / "data.xls", "Data");
  EXPECT_EQ(table.column_names(), header) << "the header differs";
  // ASSERT ends the test here on a mismatch, as the loop below indexes the columns by rows.size().
  ASSERT_EQ(table.row_count(), rows.size()) << "the row count differs";
  for (std::size_t c = 0; c < header.size(); ++c) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Columns are looked up by header name, so a value that landed under the wrong heading shows
      // up as a difference.
      EXPECT_EQ(table.column(header[c])[r], rows[r][c]) << "row " << r + 1 << ", column " << header[c] << " differs";
    }
  }
}

}  // namespace
}  // namespace parvane
