// SPDX-License-Identifier: MIT
#include "workbook/decimal_text.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "workbook/number_format.h"

namespace parvane {
namespace {

using Sign = DecimalSpelling::Sign;
using Space = DecimalSpelling::Space;
using Form = DecimalSpelling::Form;

// The spellings the program's callers use: a number cell of a sheet, a CPI typed as text, a year
// typed as text.
constexpr DecimalSpelling kCell{Sign::PlusOrMinus, Space::None, Form::Decimal};
// Blanks may surround the number but not split it: " \t+2 \t" reads as 2, while "+ 2" is refused.
constexpr DecimalSpelling kCpi{Sign::PlusOrMinus, Space::SpacesAndTabs, Form::Decimal};
// Form::Digits bars the point and the exponent, so "2019.0" and "2e3" are refused although both
// are whole numbers.
constexpr DecimalSpelling kYear{Sign::None, Space::None, Form::Digits};
// The options the callers do not combine, each on its own.
constexpr DecimalSpelling kUnsignedDecimal{Sign::None, Space::None, Form::Decimal};
// Shows that the sign is allowed apart from the form: "-12" reads as -12, yet "-12.5" is still
// refused for its point.
constexpr DecimalSpelling kSignedDigits{Sign::PlusOrMinus, Space::None, Form::Digits};
constexpr DecimalSpelling kSpacedDigits{Sign::None, Space::SpacesAndTabs, Form::Digits};

// An empty optional, not a special number, stands for a refusal, so a text that reads as 0 cannot
// pass for one that was refused.
const std::optional<double> kRefused = std::nullopt;

struct DecimalCase {
  const char* what;
  // A std::string because one row builds its text, 400 nines, instead of quoting a literal.
  std::string text;
  DecimalSpelling spelling;
  // Holds kRefused where ParseDecimal must return no number. The sign of a zero counts too, so an
  // expected -0.0 is not met by 0.0.
  std::optional<double> number;
};

// The edges of the double range lie close together here: "4.9e-324" is nearest to the smallest
// subnormal and is read, but "2e-324" is under half of it, would round to zero and is refused.
// "1e400" and the 400 nines exceed the largest double, about 1.8e308, and are refused instead of
// becoming infinity.
const DecimalCase kDecimalCases[] = {
    // Decimals, as number cells and CPI texts hold them.
    {"a whole number", "2019", kCell, 2019},
    {"a fraction", "118817.07", kCell, 118817.07},
    {"a leading point", ".5", kCell, 0.5},
    {"a trailing point", "5.", kCell, 5},
    {"a capital exponent", "1.5E-7", kCell, 1.5e-7},
    {"an exponent with a plus", "1e+5", kCell, 1e5},
    {"leading zeros", "00012", kCell, 12},
    {"a minus", "-10", kCell, -10},
    {"a minus before a point", "-.25", kCell, -0.25},
    {"a plus", "+2.4", kCell, 2.4},
    {"a minus zero keeps its sign", "-0", kCell, -0.0},
    {"a long mantissa rounds to the nearest double", "0.1000000000000000055511151231257827", kCell, 0.1},
    {"the smallest subnormal", "4.9e-324", kCell, std::numeric_limits<double>::denorm_min()},
    {"the largest double", "1.7976931348623157e308", kCell, std::numeric_limits<double>::max()},
    {"an empty text", "", kCell, kRefused},
    {"a sign alone", "-", kCell, kRefused},
    {"a point alone", ".", kCell, kRefused},
    {"a plus then a minus", "+-5", kCell, kRefused},
    {"two minuses", "--5", kCell, kRefused},
    {"a space after the sign", "- 5", kCell, kRefused},
    {"inf", "inf", kCell, kRefused},
    {"minus inf", "-inf", kCell, kRefused},
    {"plus infinity", "+infinity", kCell, kRefused},
    {"nan", "nan", kCell, kRefused},
    {"minus nan", "-nan", kCell, kRefused},
    {"hexadecimal", "0x10", kCell, kRefused},
    {"a decimal comma", "1,5", kCell, kRefused},
    {"a thousands space", "1 000", kCell, kRefused},
    {"letters after the digits", "12abc", kCell, kRefused},
    {"an exponent without digits", "1e", kCell, kRefused},
    {"too large for a double", "1e400", kCell, kRefused},
    {"so small it rounds to zero", "2e-324", kCell, kRefused},
    {"a space before, without Space", " 5", kCell, kRefused},
    {"a tab after, without Space", "5\t", kCell, kRefused},
    // Spaces and tabs around, as a CPI text may have them, and no other white space.
    {"spaces and tabs around a signed decimal", " \t+2 \t", kCpi, 2},
    {"spaces around a minus", "  -0.4 ", kCpi, -0.4},
    {"spaces only", " \t ", kCpi, kRefused},
    {"a space between sign and digits", "+ 2", kCpi, kRefused},
    {"a newline is not a space here", "\n1.8", kCpi, kRefused},
    {"a carriage return is not a space here", "1.8\r", kCpi, kRefused},
    {"a CPI that is words", "n/a", kCpi, kRefused},
    {"a CPI of minus infinity", "-inf", kCpi, kRefused},
    // Without Sign, no sign at all.
    {"a decimal without a sign", "1.4", kUnsignedDecimal, 1.4},
    {"a minus where no sign is allowed", "-5", kUnsignedDecimal, kRefused},
    {"a plus where no sign is allowed", "+5", kUnsignedDecimal, kRefused},
    // Digits only, as a year typed as text.
    {"a year", "2019", kYear, 2019},
    {"a year with leading zeros", "0042", kYear, 42},
    {"a year with a fraction", "2019.0", kYear, kRefused},
    {"a year with an exponent", "2e3", kYear, kRefused},
    {"a year with a sign", "-2019", kYear, kRefused},
    {"a year with a space", "2019 ", kYear, kRefused},
    {"a year of other digits", "\xD9\xA2\xD9\xA0\xD9\xA1\xD9\xA9", kYear, kRefused},
    {"an empty year", "", kYear, kRefused},
    {"digits too many for a double", std::string(400, '9'), kYear, kRefused},
    {"signed digits", "-12", kSignedDigits, -12},
    {"signed digits with a point", "-12.5", kSignedDigits, kRefused},
    {"digits between tabs", "\t2019\t", kSpacedDigits, 2019},
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ReadsWhatItsSpellingAllows) {
  const DecimalCase& c = GetParam();
  const std::optional<double> found = ParseDecimal(c.text, c.spelling);
  // Presence is compared first, so when `found` holds a number, *c.number is there to be read too;
  // two refusals count as equal. The signbit check is needed because 0.0 == -0.0 is true: without
  // it, "-0" read as a plain 0 would pass.
  const bool same = found.has_value() == c.number.has_value() &&
                    (!found || (*found == *c.number && std::signbit(*found) == std::signbit(*c.number)));
  // The quotes make leading and trailing blanks visible in the message. Each side goes to
  // FormatNumber only if it holds a number.
  EXPECT_TRUE(same) << "'" << c.text << "' read as " << (found ? FormatNumber(*found) : "refused") << ", expected "
                    << (c.number ? FormatNumber(*c.number) : "refused");
}

// GoogleTest needs the generated case names to be unique within the suite, so rows must not end up
// with the same name.
INSTANTIATE_TEST_SUITE_P(Spellings, ParseDecimalTest, ::testing::ValuesIn(kDecimalCases), testing::NamedByWhat());

}  // namespace
}  // namespace parvane
