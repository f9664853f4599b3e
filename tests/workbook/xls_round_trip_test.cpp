// SPDX-License-Identifier: MIT
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "workbook/xls/xls_reader.h"
#include "workbook/xls/xls_writer.h"

namespace parvane {
namespace {

using Cells = std::map<std::pair<std::uint32_t, std::uint16_t>, CellValue>;

// One sheet's name with the cells to write, which double as the cells expected back. Since Cells
// is a map keyed by row and then column, assigning the same place twice keeps just the later
// value, and writing goes row by row.
struct SheetContent {
  std::string name;
  Cells cells;
};

// The text is cut to 40 bytes, not characters, so a failure on a cell of 32767 characters stays
// readable. A multi-byte character may be split at the cut.
std::string Describe(const CellValue& value) {
  return value.is_number() ? "number " + std::to_string(value.number()) : "text '" + value.text().substr(0, 40) + "'";
}

// NaN compares unequal to itself, so a plain comparison would report a correctly read NaN as a
// difference. A NaN in `a` matches any NaN in `b`, and no other number.
bool Same(const CellValue& a, const CellValue& b) {
  if (a.is_number() && b.is_number() && std::isnan(a.number())) return std::isnan(b.number());
  return a == b;
}

// Turns the rows handed out by the scan into the same sparse map the tests write from, so the two
// can be compared directly.
Cells ReadCells(Workbook& workbook, std::size_t sheet) {
  Cells cells;
  workbook.scan_sheet(sheet, 256, [&](const RowView& row) {
    for (std::size_t column = 0; column < row.cells.size(); ++column) {
      const CellView& cell = row.cells[column];
      // A gap shows up here as a text cell with empty text and is left out. The number test comes
      // first so that a stored 0.0 still counts as a cell.
      if (cell.is_number || !cell.text.empty()) {
        // The key uses the row's own index, not a count of callbacks, so a sheet whose first
        // filled row is 65535 keeps that position.
        cells[{static_cast<std::uint32_t>(row.index), static_cast<std::uint16_t>(column)}] = cell.to_value();
      }
    }
  });
  return cells;
}

// Writes the sheets, saves and reopens the file, then compares names, cell counts and each written
// cell. `what` starts each message to tell the callers apart.
void ExpectRoundTrip(const std::vector<SheetContent>& sheets, const char* what) {
  XlsWriter writer;
  for (const SheetContent& sheet : sheets) {
    const auto index = writer.AddSheet(sheet.name);
    for (const auto& [place, value] : sheet.cells) writer.Write(index, place.first, place.second, value);
  }
  // Declared before the workbook, so the workbook is destroyed first and the folder after it.
  testing::TempDir folder;
  const auto path = folder / "round_trip.xls";
  writer.Save(path);
  const auto workbook = OpenXlsWorkbook(path);
  std::vector<std::string> names;
  for (const SheetContent& sheet : sheets) names.push_back(sheet.name);
  // An ASSERT returns from this function, so the loop below runs only when there is a sheet to
  // read for each index.
  ASSERT_EQ(workbook->sheet_names(), names) << what << ": sheet names differ";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const Cells read = ReadCells(*workbook, i);
    // The loop below looks up only the cells that were written. An extra cell in the file is
    // noticed by this count alone.
    EXPECT_EQ(read.size(), sheets[i].cells.size()) << what << ": sheet '" << sheets[i].name << "' cell count differs";
    for (const auto& [place, value] : sheets[i].cells) {
      const auto found = read.find(place);
      if (found == read.end()) {
        ADD_FAILURE() << what << ": no cell read at row " << place.first << ", column " << place.second;
      } else if (!Same(found->second, value)) {
        ADD_FAILURE() << what << ": row " << place.first << ", column " << place.second << " wrote " << Describe(value)
                      << " and read " << Describe(found->second);
      }
    }
  }
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(XlsRoundTrip, ReportLikeSheetReadsBackWithTheSameCellsAndKinds) {
  SheetContent data{"Data", {}};
  const std::vector<std::string> header = {"employer",         "surname", "given_name", "position",     "salary_paid",
                                           "taxable_benefits", "year",    "CPI",        "salary_change"};
  for (std::uint16_t c = 0; c < header.size(); ++c) data.cells[{0, c}] = header[c];
  data.cells[{1, 0}] = "Société Générale";
  data.cells[{1, 1}] = "Núñez";
  data.cells[{1, 4}] = 85000.5;
  data.cells[{1, 6}] = 2019;
  data.cells[{1, 7}] = -0.4;
  data.cells[{1, 8}] = "2019";  // a number as text stays text
  data.cells[{2, 4}] = 1e308;
  // A zero has to come back as a number, not as a gap.
  data.cells[{2, 5}] = 0.0;
  // One below the smallest signed 32-bit integer, so it cannot be stored as one.
  data.cells[{2, 6}] = -2147483649.0;
  ExpectRoundTrip({data}, "report");
}

TEST(XlsRoundTrip, SeveralSheetsUnicodeAndLongStringTablesReadBack) {
  SheetContent unicode{"É Ñ Ö 漢", {}};
  unicode.cells[{0, 0}] = "É Ñ Ö 漢";
  unicode.cells[{0, 1}] = "emoji \xF0\x9F\x98\x80 stays whole";
  // Texts at the edge of two SST records, and the longest a cell holds, over four or more.
  unicode.cells[{1, 0}] = Repeat("漢", 8221);
  // In UTF-16 漢 takes two bytes and the emoji four, while É fits in one Latin-1 byte: 8221 x 2 =
  // 16442, 16444 x 1 = 16444 and 4110 x 4 = 16440. All three fall just short of 16448, the data of
  // two full 8224-byte records.
  unicode.cells[{2, 0}] = Repeat("É", 16444);
  unicode.cells[{3, 0}] = Repeat("\xF0\x9F\x98\x80", 4110);
  unicode.cells[{4, 255}] = "last column";
  unicode.cells[{5, 0}] = Repeat("漢", 32767);
  // Each emoji is two UTF-16 units, so this is 32766 units. One more would make 32768 and pass the
  // limit of 32767.
  unicode.cells[{6, 0}] = Repeat("\xF0\x9F\x98\x80", 16383);
  SheetContent many{"Many strings", {}};
  for (std::uint32_t row = 0; row < 3000; ++row) {
    // Odd rows end in a character that needs two bytes and even rows in one that fits Latin-1, so
    // both string forms alternate through the table.
    many.cells[{row, 0}] = "string number " + std::to_string(row) + (row % 2 ? " 漢" : " É");
    many.cells[{row, 1}] = "shared";
    many.cells[{row, 2}] = row * 0.25;
  }
  SheetContent numbers{"Numbers", {}};
  numbers.cells[{0, 0}] = std::numeric_limits<double>::quiet_NaN();
  numbers.cells[{0, 1}] = std::numeric_limits<double>::infinity();
  numbers.cells[{0, 2}] = -std::numeric_limits<double>::infinity();
  numbers.cells[{0, 3}] = std::numeric_limits<double>::denorm_min();
  numbers.cells[{0, 4}] = -0.0;
  SheetContent tall{"Tall", {}};
  tall.cells[{65535, 0}] = "last row";
  tall.cells[{65535, 255}] = "last cell";
  // A sheet without cells must still be listed by name and read back with none.
  SheetContent empty{"Empty", {}};
  ExpectRoundTrip({unicode, many, numbers, tall, empty}, "several sheets");
}

TEST(XlsRoundTrip, LaterWriteReplacesTheCellAndEmptyTextLeavesItEmpty) {
  XlsWriter writer;
  const auto sheet = writer.AddSheet("Data");
  writer.Write(sheet, 0, 0, "first");
  // The replacement also changes the kind, from text to number.
  writer.Write(sheet, 0, 0, 2.5);
  writer.Write(sheet, 0, 1, "gone");
  writer.Write(sheet, 0, 1, "");
  testing::TempDir folder;
  writer.Save(folder / "replaced.xls");
  const auto workbook = OpenXlsWorkbook(folder / "replaced.xls");
  // The second column has no entry here: writing empty text over "gone" must remove the cell, and
  // a leftover would make the maps differ.
  Cells expected;
  expected[{0, 0}] = 2.5;
  EXPECT_EQ(ReadCells(*workbook, 0), expected) << "the later write did not win";
}

}  // namespace
}  // namespace parvane
