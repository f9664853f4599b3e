// SPDX-License-Identifier: MIT
#include "workbook/number_format.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace parvane {
namespace {

// Pins down how numbers become text, both plain and with commas between thousands. Two tables pair
// a double with its exact expected text, and a separate test parses the plain text again to show
// that no precision is lost.
struct FormatNumberCase {
  double number;
  const char* text;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatNumberCase> {};

TEST_P(FormatNumberTest, WritesTheShortestPlainDecimal) {
  EXPECT_EQ(FormatNumber(GetParam().number), GetParam().text) << "for " << GetParam().number;
}

// 1.5e-7 and 1e21 are values that printf's %g would write with an exponent; here they must be
// spelled out in full.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatNumberTest,
                         ::testing::Values(FormatNumberCase{2019, "2019"}, FormatNumberCase{85000, "85000"},
                                           FormatNumberCase{85000.5, "85000.5"}, FormatNumberCase{0, "0"},
                                           FormatNumberCase{-10, "-10"}, FormatNumberCase{0.1, "0.1"},
                                           FormatNumberCase{1.5e-7, "0.00000015"},
                                           FormatNumberCase{1e21, "1000000000000000000000"},
                                           FormatNumberCase{167113.9, "167113.9"},
                                           FormatNumberCase{std::numeric_limits<double>::infinity(), "inf"}));

// 0.1 + 0.2 needs 17 significant digits, 0.30000000000000004, to differ from 0.3. The last literal
// is 2^53 + 1, which a double cannot hold; it is already 9007199254740992 when formatted.
TEST(FormatNumber, ReadsBackToTheSameDouble) {
  for (double value : {0.1 + 0.2, 1.0 / 3.0, 123456.789e-3, 9007199254740993.0}) {
    EXPECT_EQ(std::stod(FormatNumber(value)), value) << FormatNumber(value);
  }
}

struct GroupedCase {
  double number;
  const char* text;
};

class FormatGroupedNumberTest : public ::testing::TestWithParam<GroupedCase> {};

TEST_P(FormatGroupedNumberTest, PutsACommaBetweenEachThreeWholeDigits) {
  EXPECT_EQ(FormatGroupedNumber(GetParam().number), GetParam().text) << "for " << GetParam().number;
}

// -999 shows that the sign does not count as a digit, which would give "-,999". 0.125 and
// -1234567.25 show that digits after the point are not grouped.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatGroupedNumberTest,
                         ::testing::Values(GroupedCase{999, "999"}, GroupedCase{1000, "1,000"},
                                           GroupedCase{76535, "76,535"}, GroupedCase{100001, "100,001"},
                                           GroupedCase{-1234567.25, "-1,234,567.25"}, GroupedCase{-999, "-999"},
                                           GroupedCase{0.125, "0.125"},
                                           GroupedCase{std::numeric_limits<double>::infinity(), "inf"}));

}  // namespace
}  // namespace parvane
