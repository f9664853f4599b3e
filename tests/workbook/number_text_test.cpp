// SPDX-License-Identifier: MIT
#include "workbook/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace parvane {
namespace {

// Holds NumberText to two demands that pull against each other. The table asks for the shortest
// plain decimal, such as "0.1" for 0.1 and "0.00000015" for 1.5e-7, while the read-back test asks
// that std::stod return the very same double. Text that is too long breaks the first, text that is
// too short the second.
struct NumberTextCase {
  double number;
  const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextTest, WritesTheShortestPlainDecimal) {
  EXPECT_EQ(NumberText(GetParam().number), GetParam().text) << "for " << GetParam().number;
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberTextTest,
                         ::testing::Values(NumberTextCase{2019, "2019"}, NumberTextCase{85000, "85000"},
                                           NumberTextCase{85000.5, "85000.5"}, NumberTextCase{0, "0"},
                                           NumberTextCase{-10, "-10"}, NumberTextCase{0.1, "0.1"},
                                           NumberTextCase{1.5e-7, "0.00000015"},
                                           NumberTextCase{1e21, "1000000000000000000000"},
                                           NumberTextCase{167113.9, "167113.9"},
                                           NumberTextCase{std::numeric_limits<double>::infinity(), "inf"}));

TEST(NumberText, ReadsBackToTheSameDouble) {
  // 1.0 / 3.0 has no finite binary or decimal form, so rounding it to too few digits would read
  // back as a neighbouring double.
  for (double value : {0.1 + 0.2, 1.0 / 3.0, 123456.789e-3, 9007199254740993.0}) {
    EXPECT_EQ(std::stod(NumberText(value)), value) << NumberText(value);
  }
}

}  // namespace
}  // namespace parvane
