// SPDX-License-Identifier: MIT
#include "app/user_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

const std::filesystem::path kRoot = "/home/someone/Parvane";

struct AnswerCase {
  const char* what;
  std::size_t found;
  const char* search_text;
  const char* expected;
};

const AnswerCase kAnswerCases[] = {
    {"several people", 37, "ann", "37 people found"},
    {"one person", 1, "margot quillfeather", "1 person found"},
    {"no one, named as typed", 0, "Zz z ", "No one matches \"Zz z \""},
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
  std::vector<long> years;
  const char* expected;
};

const SeveralRowsCase kSeveralRowsCases[] = {
    {"one year", {2016}, "ALDOUS FENWRIGHT has several rows for 2016 in Salaries.xlsx: the last one is used"},
    {"two years", {2015, 2016},
     "ALDOUS FENWRIGHT has several rows for 2015 and 2016 in Salaries.xlsx: the last one is used"},
    {"three years", {2015, 2016, 2017},
     "ALDOUS FENWRIGHT has several rows for 2015, 2016 and 2017 in Salaries.xlsx: the last one is used"},
};

class SeveralRowsTest : public ::testing::TestWithParam<SeveralRowsCase> {};

TEST_P(SeveralRowsTest, NamesThePersonTheYearsAndTheWorkbook) {
  const SeveralRowsCase& tested = GetParam();
  EXPECT_EQ(SeveralRowsText("ALDOUS FENWRIGHT", tested.years, kRoot / "Salaries.xlsx", kRoot), tested.expected)
      << tested.what;
}

INSTANTIATE_TEST_SUITE_P(Years, SeveralRowsTest, ::testing::ValuesIn(kSeveralRowsCases), testing::NamedByWhat());

TEST(UserText, AFailedSearchSaysWhenTheListIsAnEarlierOnes) {
  const FileError error = ContentError(kRoot / "Salaries.xlsx", "row 4", "surname 12 is not a text");
  EXPECT_EQ(SearchFailureText(error, kRoot, true),
            "Salaries.xlsx row 4: surname 12 is not a text; the list still shows the previous search");
  EXPECT_EQ(SearchFailureText(error, kRoot, false), "Salaries.xlsx row 4: surname 12 is not a text");
}

TEST(UserText, SearchingNamesTheWorkbookAsTheUserKnowsIt) {
  EXPECT_EQ(SearchingText(kRoot / "Salaries.xlsx", kRoot), "Searching Salaries.xlsx…");
}

}  // namespace
}  // namespace parvane
