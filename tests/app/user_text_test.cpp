// SPDX-License-Identifier: MIT
#include "app/user_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Checks the exact wording of the messages shown to the user: search answers, warnings, the
// report's note and status, and failures. The larger sets of cases are tables, where a
// parameterized test passes a row's inputs to one function, compares the whole text and prints the
// row's `what` on a mismatch; the tests at the end make their calls directly. Workbook and report
// paths are built under this root, so the expected texts can name them relative to it, as in
// Output/data.xls.
const std::filesystem::path kRoot = "/home/someone/Parvane";

struct AnswerCase {
  const char* what;
  std::size_t found;
  // Quoted in the answer only when `found` is 0, and then kept exactly as typed: the trailing
  // space of "Zz z " stays inside the quotes.
  const char* search_text;
  const char* expected;
};

// The accent hint is due only when nobody is found and the text has letters, all of them plain:
// "ozturk" gets it, while "öztürkk", "1984" and the empty text do not. Counts are grouped by
// threes from a thousand up, so 999 stays bare, 1000 becomes 1,000 and 1048575 gets two commas. A
// count of 1 takes the singular.
const AnswerCase kAnswerCases[] = {
    {"several people", 37, "ann", "37 people found"},
    {"one person", 1, "margot quillfeather", "1 person found"},
    {"no one for plain letters: accents count", 0, "Zz z ",
     "No one matches \"Zz z \": letters with accents count (ö, é, ñ …)"},
    {"no one as the reader read the accented name", 0, "ozturk",
     "No one matches \"ozturk\": letters with accents count (ö, é, ñ …)"},
    {"no one for a text with accents: no hint", 0, "öztürkk", "No one matches \"öztürkk\""},
    {"no one for digits alone: no hint", 0, "1984", "No one matches \"1984\""},
    {"no one for an empty search", 0, "", "No one matches \"\""},
    {"a thousand", 1000, "", "1,000 people found"},
    {"thousands separated", 100001, "", "100,001 people found"},
    {"millions separated", 1048575, "", "1,048,575 people found"},
    {"no separator below a thousand", 999, "", "999 people found"},
};

class SearchAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SearchAnswerTest, CountsThePeopleFound) {
  const AnswerCase& tested = GetParam();
  EXPECT_EQ(SearchAnswerText(tested.found, tested.search_text), tested.expected) << tested.what;
}

INSTANTIATE_TEST_SUITE_P(Answers, SearchAnswerTest, ::testing::ValuesIn(kAnswerCases), testing::NamedByWhat());

struct SeveralRowsCase {
  const char* what;
  // Listed in ascending order in the cases. The text puts "and" before the last year and commas
  // between the others: "2015 and 2016", but "2015, 2016 and 2017".
  std::vector<long> years;
  const char* expected;
};

// clang-format off
const SeveralRowsCase kSeveralRowsCases[] = {
    {"one year", {2016}, "ALDOUS FENWRIGHT has several rows for 2016 in Salaries.xlsx: the last one is used"},
    {"two years", {2015, 2016},
     "ALDOUS FENWRIGHT has several rows for 2015 and 2016 in Salaries.xlsx: the last one is used"},
    {"three years", {2015, 2016, 2017},
     "ALDOUS FENWRIGHT has several rows for 2015, 2016 and 2017 in Salaries.xlsx: the last one is used"},
};
// clang-format on

class SeveralRowsTest : public ::testing::TestWithParam<SeveralRowsCase> {};

TEST_P(SeveralRowsTest, NamesThePersonTheYearsAndTheWorkbook) {
  const SeveralRowsCase& tested = GetParam();
  EXPECT_EQ(SeveralRowsText("ALDOUS FENWRIGHT", tested.years, kRoot / "Salaries.xlsx", kRoot), tested.expected)
      << tested.what;
}

INSTANTIATE_TEST_SUITE_P(Years, SeveralRowsTest, ::testing::ValuesIn(kSeveralRowsCases), testing::NamedByWhat());

// A report read back with `rows` rows of data; the note looks at nothing else of it.
Table ReportWithRows(std::size_t rows) {
  // The data is held by column: one heading, "year", and one inner vector whose length is the row
  // count. With `rows` at 0 the heading remains, which gives the header-only report that the empty
  // case needs.
  return Table(kRoot / "Output/data.xls", {"year"}, {std::vector<CellValue>(rows, CellValue(2016.0))});
}

struct NoteCase {
  const char* what;
  std::vector<long> years_with_several_rows;
  std::vector<CpiWarning> warnings;
  // At 0 this overrides the rest: the last case has a repeated year and a CPI warning, yet only
  // the header-row message is expected.
  std::size_t report_rows;
  const char* expected;
};

// clang-format off
const NoteCase kNoteCases[] = {
    {"nothing to say", {}, {}, 2, ""},
    {"several rows alone", {2016}, {}, 2,
     "ALDOUS FENWRIGHT has several rows for 2016 in Salaries.xlsx: the last one is used"},
    {"CPI warnings joined", {}, {{CpiWarning::Kind::MissingYear, 2015}, {CpiWarning::Kind::DuplicateYear, 2016}}, 2,
     "Inflation_CPI.xls has no CPI for 2015: that year's CPI is left blank in the report; "
     "Inflation_CPI.xls has several rows for 2016: the last one is used"},
    {"several rows before the CPI warnings", {2016}, {{CpiWarning::Kind::MissingYear, 2015}}, 2,
     "ALDOUS FENWRIGHT has several rows for 2016 in Salaries.xlsx: the last one is used; "
     "Inflation_CPI.xls has no CPI for 2015: that year's CPI is left blank in the report"},
    {"an empty report says only that", {2016}, {{CpiWarning::Kind::MissingYear, 2015}}, 0,
     "ALDOUS FENWRIGHT has no rows in Salaries.xlsx: the report holds the header row only"},
};
// clang-format on

class SelectionNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(SelectionNoteTest, JoinsTheWarningsOrSaysTheReportIsEmpty) {
  const NoteCase& tested = GetParam();
  HistoryResult result;
  result.years_with_several_rows = tested.years_with_several_rows;
  result.warnings = tested.warnings;
  // The test passes no workbook names; those in the expected texts come from the locations made
  // for kRoot. The text on several rows goes first, then the CPI warnings in the order given,
  // joined by "; ".
  EXPECT_EQ(SelectionNoteText("ALDOUS FENWRIGHT", result, ReportWithRows(tested.report_rows), FileLocations::In(kRoot)),
            tested.expected)
      << tested.what;
}

INSTANTIATE_TEST_SUITE_P(Notes, SelectionNoteTest, ::testing::ValuesIn(kNoteCases), testing::NamedByWhat());

struct FailureCase {
  const char* what;
  // Built from a file, a place inside it (empty when the whole file is meant) and the problem. A
  // place that is given must show up in the text, as in "row 4".
  FileError error;
  const char* expected;
};

// clang-format off
const FailureCase kFailureCases[] = {
    {"a missing workbook names the folder looked in", ReadError(kRoot / "Salaries.xlsx", "", "the file does not exist"),
     "Salaries.xlsx is not in /home/someone/Parvane"},
    {"not a workbook at all", ReadError(kRoot / "Salaries.xlsx", "", "not a workbook"),
     "Salaries.xlsx is damaged or not a workbook"},
    {"an empty file", ReadError(kRoot / "Salaries.xlsx", "", "the file is empty"),
     "Salaries.xlsx is damaged or not a workbook (the file is empty)"},
    {"a broken zip: plain words, then the detail", ReadError(kRoot / "Salaries.xlsx", "", "not a zip package, or the file is truncated"),
     "Salaries.xlsx is damaged or not a workbook (not a zip package, or the file is truncated)"},
    {"a broken part names the part", ReadError(kRoot / "Salaries.xlsx", "xl/worksheets/sheet1.xml", "mismatched tag"),
     "Salaries.xlsx is damaged or not a workbook (xl/worksheets/sheet1.xml: mismatched tag)"},
    {"a broken compound file", ReadError(kRoot / "Inflation_CPI.xls", "FAT", "corrupt compound file: a FAT sector is cut off"),
     "Inflation_CPI.xls is damaged or not a workbook (FAT: corrupt compound file: a FAT sector is cut off)"},
    {"a folder in the workbook's place is no damage", ReadError(kRoot / "Salaries.xlsx", "", "it is a folder, not a workbook"),
     "Cannot read Salaries.xlsx: it is a folder, not a workbook"},
    {"a locked workbook is no damage", ReadError(kRoot / "Inflation_CPI.xls", "", "the workbook is password-protected"),
     "Cannot read Inflation_CPI.xls: the workbook is password-protected"},
    {"a report that cannot be written", WriteError(kRoot / "Output/data.xls", "", "the folder does not exist"),
     "Cannot write Output/data.xls: the folder does not exist"},
    {"a value the program cannot use", ContentError(kRoot / "Salaries.xlsx", "row 4", "year '20x1' is not a whole number"),
     "Salaries.xlsx row 4: year '20x1' is not a whole number"},
};
// clang-format on

class FailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTextTest, SaysWhatIsWrongInPlainWordsFirst) {
  const FailureCase& tested = GetParam();
  // Read errors with the same path and an empty place still get different wordings, so the problem
  // text decides: "the file is empty" counts as damage and follows in brackets, while "it is a
  // folder, not a workbook" becomes "Cannot read". The bare "not a workbook" gets no brackets,
  // since the sentence already says it.
  EXPECT_EQ(FailureText(tested.error, kRoot), tested.expected) << tested.what;
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTextTest, ::testing::ValuesIn(kFailureCases), testing::NamedByWhat());

TEST(UserText, ASelectionSaysWhereTheReportWentBeforeItsNote) {
  EXPECT_EQ(SelectionStatusText("", kRoot / "Output/data.xls", kRoot), "Report written to Output/data.xls");
  EXPECT_EQ(
      SelectionStatusText("Inflation_CPI.xls has no CPI for 2015: that year's CPI is left blank in the report",
                          kRoot / "Output/data.xls", kRoot),
      "Report written to Output/data.xls; Inflation_CPI.xls has no CPI for 2015: that year's CPI is left blank in "
      "the report");
}

TEST(UserText, AFailedSaveNamesTheFileAsTheUserChoseIt) {
  // This path lies outside kRoot, and SaveFailureText takes no root, so the file is named by its
  // full path.
  const FileError error = WriteError("/home/someone/Pictures/quill margot.png", "", "the PNG could not be written");
  EXPECT_EQ(SaveFailureText(error),
            "/home/someone/Pictures/quill margot.png could not be saved: the PNG could not be written");
}

TEST(UserText, AFailedSearchSaysWhenTheListIsAnEarlierOnes) {
  const FileError error = ContentError(kRoot / "Salaries.xlsx", "row 4", "surname 12 is not a text");
  // The flag adds a clause after the failure and changes nothing before it, as the second call
  // with false shows.
  EXPECT_EQ(SearchFailureText(error, kRoot, true),
            "Salaries.xlsx row 4: surname 12 is not a text; the list still shows the previous search");
  EXPECT_EQ(SearchFailureText(error, kRoot, false), "Salaries.xlsx row 4: surname 12 is not a text");
}

TEST(UserText, SearchingNamesTheWorkbookAsTheUserKnowsIt) {
  EXPECT_EQ(SearchingText(kRoot / "Salaries.xlsx", kRoot), "Searching Salaries.xlsx…");
}

}  // namespace
}  // namespace parvane
