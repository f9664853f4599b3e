// SPDX-License-Identifier: MIT
// The name search and the history's name test key rows by shared-string indices; these tests
// hold them to the text path (the texts compared as they are) on sheets whose name and position
// cells are shared strings, a text repeated in the table, inline strings, numbers, or a mix.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "data/full_name_matcher.h"
#include "data/name_search.h"
#include "data/salary_row.h"
#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/workbook.h"

namespace parvane {
namespace {

// How a cell is written: its text's first place in the shared strings, a new place in the table
// for a text already there, an inline string, or a number.
enum class Kind { Shared, SharedAgain, Inline, Number };

struct Cell {
  Kind kind;
  std::string text;
};

// Given name, surname, position.
using NameRow = std::array<Cell, 3>;

struct SheetCase {
  const char* behaviour;
  std::vector<NameRow> rows;
};

// The workbook's file, written once per case with the cells as the case says.
std::filesystem::path WriteSheet(const std::filesystem::path& folder, const std::vector<NameRow>& rows) {
  std::vector<std::string> strings;
  std::map<std::string, std::size_t> first_place;
  std::string xml;
  const auto cell = [&](const char* column, std::size_t row, const Cell& c) {
    const std::string ref = std::string(column) + std::to_string(row);
    if (c.kind == Kind::Number) return "<c r=\"" + ref + "\"><v>" + c.text + "</v></c>";
    if (c.kind == Kind::Inline) return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + c.text + "</t></is></c>";
    const auto known = first_place.find(c.text);
    std::size_t index = known == first_place.end() ? strings.size() : known->second;
    if (known == first_place.end() || c.kind == Kind::SharedAgain) {
      index = strings.size();
      strings.push_back("<t>" + c.text + "</t>");
      first_place.try_emplace(c.text, index);
    }
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t n = r + 1;
    xml += "<row r=\"" + std::to_string(n) + "\"><c r=\"A" + std::to_string(n) + "\"><v>1</v></c>" +
           cell("B", n, rows[r][1]) + cell("C", n, rows[r][0]) + cell("D", n, rows[r][2]) + "<c r=\"G" +
           std::to_string(n) + "\"><v>2020</v></c></row>";
  }
  const std::filesystem::path file = folder / "Salaries.xlsx";
  const auto zip =
      testing::BuildZip(testing::StandardPackage(testing::SheetXml(xml), testing::SharedStringsXml(strings)));
  testing::WriteFile(file, std::string(zip.begin(), zip.end()));
  return file;
}

std::string TextOf(const CellView& cell) {
  std::string scratch;
  return std::string(CellText(cell, scratch));
}

// The text path: each matching row's texts stored as they are.
std::vector<ListEntry> PeopleByText(const std::filesystem::path& file, const SearchTerms& terms) {
  NameDct names;
  OpenWorkbook(file)->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    const std::string surname = TextOf(row.cell(kSurname));
    const std::string given = TextOf(row.cell(kGivenName));
    if (NameMatches(terms, surname, given)) names.Store(given + " " + surname, TextOf(row.cell(kPosition)));
  });
  return names.TakeEntries();
}

// A deterministic mix over a few hundred rows, so the table's batches end between a person's
// rows, a position changes between shared, inline and number cells, and full names can be split
// differently between the two name cells.
std::vector<NameRow> MixedRows() {
  const std::array<std::string, 5> given = {"ANN", "ANN B", "JO", "ÉLODIE", "MARIE-ANN"};
  const std::array<std::string, 5> surnames = {"LEE", "B LEE", "NÚÑEZ", "ANNLEE", "O'NEIL"};
  const std::array<std::string, 4> positions = {"Clerk", "Driver", "Analyst", "Clerk, Grade 2"};
  const std::array<std::string, 3> numbers = {"7", "123", "2.5"};
  std::uint32_t state = 12345;
  const auto next = [&](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  const auto pick = [&](const auto& pool) {
    const auto kind = static_cast<Kind>(next(4));
    return kind == Kind::Number ? Cell{kind, numbers[next(3)]} : Cell{kind, pool[next(pool.size())]};
  };
  std::vector<NameRow> rows;
  for (int r = 0; r < 400; ++r) rows.push_back({pick(given), pick(surnames), pick(positions)});
  return rows;
}

const SheetCase kSheetCases[] = {
    {"shared strings only",
     {{{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::Shared, "JO"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Driver"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Driver"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}}}},
    {"a text repeated in the table is one person",
     {{{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::SharedAgain, "ANN"}, {Kind::Shared, "LEE"}, {Kind::SharedAgain, "Clerk"}}},
      {{{Kind::Shared, "ANN"}, {Kind::SharedAgain, "LEE"}, {Kind::Shared, "Driver"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}}}},
    {"one full name split two ways between the name cells",
     {{{{Kind::Shared, "ANN B"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "B LEE"}, {Kind::Shared, "Driver"}}},
      {{{Kind::Shared, "ANN B"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Driver"}}}}},
    {"inline strings",
     {{{{Kind::Inline, "ANN"}, {Kind::Inline, "LEE"}, {Kind::Inline, "Clerk"}}},
      {{{Kind::Inline, "ÉLODIE"}, {Kind::Inline, "NÚÑEZ"}, {Kind::Inline, "Driver"}}},
      {{{Kind::Inline, "ANN"}, {Kind::Inline, "LEE"}, {Kind::Inline, "Analyst"}}}}},
    {"number cells",
     {{{{Kind::Number, "7"}, {Kind::Number, "123"}, {Kind::Number, "2.5"}}},
      {{{Kind::Number, "7"}, {Kind::Shared, "123"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::Inline, "7"}, {Kind::Number, "123"}, {Kind::Number, "7"}}}}},
    {"a position back at an index it held before an inline one",
     {{{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Inline, "Driver"}}},
      {{{Kind::Shared, "ANN"}, {Kind::Shared, "LEE"}, {Kind::Shared, "Clerk"}}},
      {{{Kind::Shared, "JO"}, {Kind::Shared, "LEE"}, {Kind::Inline, "Driver"}}},
      {{{Kind::Shared, "JO"}, {Kind::Shared, "LEE"}, {Kind::Number, "7"}}}}},
    {"a few hundred rows of every kind mixed", MixedRows()},
};

class KeyedNameMatchTest : public ::testing::TestWithParam<SheetCase> {
 protected:
  testing::TempDir folder_;
};

TEST_P(KeyedNameMatchTest, ListsWhatTheTextPathLists) {
  const SheetCase& tested = GetParam();
  const std::filesystem::path file = WriteSheet(folder_.path(), tested.rows);
  for (const char* text : {"", "ann", "lee ann", "b", "123", "É", "nobody"}) {
    const SearchTerms terms = ParseSearchText(QString::fromUtf8(text));
    EXPECT_EQ(FindPeople(file, terms), PeopleByText(file, terms))
        << tested.behaviour << ": searching '" << text << "' listed other entries than the texts give";
  }
}

TEST_P(KeyedNameMatchTest, MatchesTheRowsTheTextsMatch) {
  const SheetCase& tested = GetParam();
  const std::filesystem::path file = WriteSheet(folder_.path(), tested.rows);
  std::set<std::string> full_names = {"ANN", "LEE", "ANN  LEE", " LEE", "ANN ", ""};
  for (const NameRow& row : tested.rows) full_names.insert(row[0].text + " " + row[1].text);
  for (const std::string& full_name : full_names) {
    FullNameMatcher matcher(full_name);
    OpenWorkbook(file)->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
      const bool by_text = TextOf(row.cell(kGivenName)) + " " + TextOf(row.cell(kSurname)) == full_name;
      EXPECT_EQ(matcher.Matches(row.cell(kGivenName), row.cell(kSurname)), by_text)
          << tested.behaviour << ": row " << row.index + 1 << " against '" << full_name << "'";
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, KeyedNameMatchTest, ::testing::ValuesIn(kSheetCases), testing::NamedByBehaviour());

}  // namespace
}  // namespace parvane
