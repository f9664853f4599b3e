// SPDX-License-Identifier: MIT
#include "data/name_search.h"

#include <QString>
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

using testing::SheetRows;

// Titles in the first row, one person over three years, names outside basic Latin, a name that is
// both a surname and a given name, two people sharing a full name, and number cells in the name
// and position columns.
SheetRows PeopleSheet() {
  // The order of the rows carries the test. CORDELIA ABERNATHY has the first rows under the titles
  // and also the last row, so listing her straight after the titles as "Manager" shows that the
  // place comes from a person's first row and the position from the last.
  return {
      {"employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year"},
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 50000, 0, 2019},
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Senior Analyst", 55000, 0, 2020},
      {"AGENCY", "NÚÑEZ", "ÉLODIE", "Clerk", 41000, 0, 2020},
      {"AGENCY", "ÖZTÜRK", "MARTIN", "Director", 90000, 0, 2020},
      {"BOARD", "MARTIN", "PAUL", "Officer", 60000, 0, 2020},
      {"BOARD", "SMITH", "JOHN", "Clerk", 30000, 0, 2020},
      {"COUNCIL", "SMITH", "JOHN", "Driver", 32000, 0, 2020},
      {"COUNCIL", 123, "ROBOT", 7, 1, 0, 2020},
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Manager", 61000, 0, 2021},
  };
}

// The entries are written as name_position() gives them and are compared in order, so a case fixes
// the sequence and the number of entries as well as the names.
struct SearchCase {
  const char* behaviour;
  const char* text;
  std::vector<std::string> entries;
};

// Ten rows give seven entries. Three rows of CORDELIA ABERNATHY become one, and so do the two of
// JOHN SMITH: people are told apart by full name alone, so the "Driver" of the later row replaces
// "Clerk". The titles row is treated like a person, given name first.
const std::vector<std::string> kEveryone = {
    "given_name surname, position", "CORDELIA ABERNATHY, Manager", "ÉLODIE NÚÑEZ, Clerk", "MARTIN ÖZTÜRK, Director",
    "PAUL MARTIN, Officer",         "JOHN SMITH, Driver",          "ROBOT 123, 7",
};

// A row must hold both the first and the last word, each in either name cell. In "PAUL NOBODY
// MARTIN" the middle word is dropped, so PAUL MARTIN is still found.
const SearchCase kSearchCases[] = {
    {"empty text lists every distinct person, the titles row too", "", kEveryone},
    {"one word in the surname", "ABERNATHY", {"CORDELIA ABERNATHY, Manager"}},
    {"a fragment inside a name", "NATH", {"CORDELIA ABERNATHY, Manager"}},
    {"given name first", "CORDELIA ABERNATHY", {"CORDELIA ABERNATHY, Manager"}},
    {"surname first", "ABERNATHY CORDELIA", {"CORDELIA ABERNATHY, Manager"}},
    {"one word in either name cell", "MARTIN", {"MARTIN ÖZTÜRK, Director", "PAUL MARTIN, Officer"}},
    {"two words, each in either cell", "MARTIN PAUL", {"PAUL MARTIN, Officer"}},
    {"only the first and the last of three words", "PAUL NOBODY MARTIN", {"PAUL MARTIN, Officer"}},
    {"a trailing space leaves only the first word", "SMITH ", {"JOHN SMITH, Driver"}},
    {"a double space makes an empty middle word", "JOHN  SMITH", {"JOHN SMITH, Driver"}},
    {"a leading space leaves only the last word", " ÖZTÜRK", {"MARTIN ÖZTÜRK, Director"}},
    {"lower-case input", "cordelia", {"CORDELIA ABERNATHY, Manager"}},
    {"lower-case letters outside basic Latin", "élodie núñez", {"ÉLODIE NÚÑEZ, Clerk"}},
    {"ö upper-cases to Ö", "öztürk", {"MARTIN ÖZTÜRK, Director"}},
    {"a number cell in a name column takes part as its text", "123", {"ROBOT 123, 7"}},
    {"a tab is part of the word, not a separator", "JOHN\tSMITH", {}},
    {"no match gives an empty list", "ZZZ", {}},
};

class NameSearchTest : public ::testing::TestWithParam<SearchCase> {
 protected:
  // One workbook serves the whole suite, because the cases differ only in the text searched and
  // write nothing to it.
  static void SetUpTestSuite() {
    folder_ = new testing::TempDir;
    testing::WriteXlsx(*folder_ / "Salaries.xlsx", PeopleSheet());
  }
  static void TearDownTestSuite() { delete folder_; }
  static testing::TempDir* folder_;
};
// Stays null until SetUpTestSuite runs, so the folder is not created during static initialisation.
testing::TempDir* NameSearchTest::folder_ = nullptr;

TEST_P(NameSearchTest, ListsEachMatchingPersonOnceAtTheirFirstPlace) {
  const SearchCase& tested = GetParam();
  // Collecting every entry before comparing lets a failure show the complete list next to the
  // expected one.
  std::vector<std::string> shown;
  for (const ListEntry& entry :
       FindPeople(*folder_ / "Salaries.xlsx", ParseSearchText(QString::fromUtf8(tested.text)))) {
    shown.push_back(entry.name_position());
  }
  EXPECT_EQ(shown, tested.entries) << tested.behaviour << ": searching '" << tested.text << "'";
}

INSTANTIATE_TEST_SUITE_P(Searches, NameSearchTest, ::testing::ValuesIn(kSearchCases), testing::NamedByBehaviour());

// Commas inside a name or a position make the displayed text ambiguous: cutting "ANNE, MARIE
// SMITH, Clerk, Grade 2" at its first comma would give "ANNE" as the name. The entry therefore has
// to carry full_name as its own field.
TEST(NameSearch, KeepsTheFullNameApartFromThePosition) {
  testing::TempDir folder;
  testing::WriteXlsx(folder / "Salaries.xlsx", {{"BOARD", "SMITH", "ANNE, MARIE", "Clerk, Grade 2", 1, 0, 2020}});
  const auto entries = FindPeople(folder / "Salaries.xlsx", ParseSearchText("anne"));
  // Stops the test here on an empty list, since entries[0] is read next.
  ASSERT_EQ(entries.size(), 1u) << "the person with a comma in the given name was not found";
  EXPECT_EQ(entries[0].full_name, "ANNE, MARIE SMITH");
  EXPECT_EQ(entries[0].name_position(), "ANNE, MARIE SMITH, Clerk, Grade 2");
}

TEST(NameSearch, KeepsFirstPlacesAndLastPositionsAcrossManyNames) {
  NameDct names;
  constexpr int kPeople = 5000;
  // The first pass adds 5000 names, and the next two store the same names again with a new
  // position. The 15000 calls must leave 5000 entries, each at its index from the first pass and
  // holding "position 2".
  for (int pass = 0; pass < 3; ++pass) {
    for (int person = 0; person < kPeople; ++person) {
      names.Store("PERSON " + std::to_string(person), "position " + std::to_string(pass));
    }
  }
  ASSERT_EQ(names.entries().size(), static_cast<std::size_t>(kPeople)) << "a name was listed twice or lost";
  for (int person = 0; person < kPeople; ++person) {
    const ListEntry& entry = names.entries()[static_cast<std::size_t>(person)];
    EXPECT_EQ(entry.full_name, "PERSON " + std::to_string(person)) << "a name moved from its first place";
    EXPECT_EQ(entry.position, "position 2") << "the last position stored did not win";
  }
}

// A single word fills both terms, while a leading or trailing space leaves one term empty. Two
// spaces make three parts with an empty middle one, which is dropped like the "b" of "a b c".
// Upper-casing may lengthen a word, as "straße" becomes "STRASSE".
TEST(NameSearch, SplitsAtSingleSpacesAndUpperCases) {
  const struct {
    const char* text;
    const char* firstval;
    const char* lastval;
  } cases[] = {{"", "", ""},        {"ann", "ANN", "ANN"}, {"ann lee", "ANN", "LEE"}, {"ann  lee", "ANN", "LEE"},
               {" lee", "", "LEE"}, {"ann ", "ANN", ""},   {"a b c", "A", "C"},       {"straße", "STRASSE", "STRASSE"}};
  for (const auto& tested : cases) {
    const SearchTerms terms = ParseSearchText(QString::fromUtf8(tested.text));
    EXPECT_EQ(terms.firstval, tested.firstval) << "first term of '" << tested.text << "'";
    EXPECT_EQ(terms.lastval, tested.lastval) << "last term of '" << tested.text << "'";
  }
}

TEST(NameSearch, FailsWithTheFileNamedWhenTheWorkbookIsMissing) {
  testing::TempDir folder;
  try {
    FindPeople(folder / "Salaries.xlsx", ParseSearchText("x"));
    // FAIL records the failure and returns from the test, which is how a search that raises
    // nothing gets reported.
    FAIL() << "a missing workbook was searched without an error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), folder / "Salaries.xlsx");
    // Read is the kind for a file that cannot be read. Cells with unusable values are reported as
    // Content instead.
    EXPECT_EQ(error.kind(), FileError::Kind::Read);
  }
}

}  // namespace
}  // namespace parvane
