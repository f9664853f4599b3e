// SPDX-License-Identifier: MIT
// A number cell's quick reading gives the double std::from_chars gives, bit for bit, or leaves
// the text to the general reader.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "workbook/xlsx/quick_number.h"

namespace parvane::detail {
namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A number cell's bytes go on after its text, so that there the number is read at once, where the
// text alone is read a group of digits at a time: both give the same double and stop at the same
// byte, or both leave the text to the general reader.
void ExpectSameInCellAsAlone(const std::string& text) {
  const std::string cell = text + "</v></c><c r=\"B2\"><v>1234567890123456789012</v></c>";
  double in_cell = 0;
  const char* cell_end = ReadQuickNumber(cell.data(), cell.data() + cell.size(), in_cell);
  double alone = 0;
  const char* text_end = ReadQuickNumber(text.data(), text.data() + text.size(), alone);
  ASSERT_EQ(cell_end == nullptr, text_end == nullptr) << text;
  if (!text_end) return;
  EXPECT_EQ(cell_end - cell.data(), text_end - text.data()) << text;
  EXPECT_EQ(Bits(in_cell), Bits(alone)) << text;
}

// Where QuickNumber takes the text, its double is from_chars' double. Returns whether it took it.
bool ExpectSameAsFromChars(const std::string& text) {
  ExpectSameInCellAsAlone(text);
  double quick = 0;
  if (!QuickNumber(text, quick)) return false;
  double exact = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  EXPECT_EQ(Bits(quick), Bits(exact)) << text;
  return true;
}

TEST(QuickNumber, RoundsAsFromChars) {
  for (const char* text :
       {"0", "-0", "-0.000", "007", "118817.07", "-123", "2019",
        // 21 significant digits, as pretty-printing writers save every number
        "165714.480000000010477", "6131.43000000000029104", "118817.070000000006985",
        // past 2^53, ties to even
        "9007199254740993", "9007199254740995", "18014398509481985", "4503599627370496.5", "4503599627370497.5",
        // ties between doubles 2^-19 apart, and just above and below one
        "8589934592.00000095367431640625", "8589934592.00000286102294921875", "8589934592.00000095367431640626",
        "8589934592.00000095367431640624",
        // the longest fractions taken
        "0.000000000000000000001", "0.123456789012345678901",
        // the last digit at each end of the 16 and 32 bytes a cell's number is read from at once
        "123456789012345", "1234567890123456", "12345678901234567", "1234567890.12345", "1234567890.123456",
        "123.45678901234567890123", "123.456789012345678901234", "123456789.123456789012345678901"}) {
    EXPECT_TRUE(ExpectSameAsFromChars(text)) << text << " is left to the general reader";
  }
}

// Digits are gathered eight at a time, and one at a time where the fuzz target compares the two.
TEST(QuickNumber, RoundsRandomDoublesWrittenAtEveryLengthAsFromChars) {
  for (const bool words : {true, false}) {
    SetVectorByteScans(words);
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> magnitude(-6, 16);
    std::array<char, 64> text{};
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
      const double value = std::pow(10.0, magnitude(random)) * (i % 2 == 0 ? 1 : -1);
      const int whole_digits = std::max(1, 1 + static_cast<int>(std::floor(std::log10(std::fabs(value)))));
      for (const int digits : {14, 15, 16, 17, 21, 23, 24, 25, 30, 31}) {
        std::snprintf(text.data(), text.size(), "%.*f", std::max(0, digits - whole_digits), value);
        taken += ExpectSameAsFromChars(text.data()) ? 1 : 0;
      }
    }
    // Fractions of more than 21 digits, and large values with long fractions, go elsewhere.
    EXPECT_GT(taken, 130000) << (words ? "eight digits at a time" : "one at a time");
  }
  SetVectorByteScans(true);
}

TEST(QuickNumber, LeavesOtherSpellingsToTheGeneralReader) {
  for (const char* text : {"", "-", ".5", "5.", "+5", "1e5", "1.5E-7", " 1", "1 ", "0x10", "1,5",
                           "123456789012345678901234567890123456789", "0.1000000000000000055511151231257827",
                           // too large for their fraction's digits: the whole-number quotient would not fit
                           "99999999999999999999999999999999999999", "9007199254740993.0000000000000000001"}) {
    double number = 0;
    EXPECT_FALSE(QuickNumber(text, number)) << text;
    ExpectSameInCellAsAlone(text);
  }
}

// Runs of digits either side of a point, and whatever byte ends them, read at once from a cell's
// bytes and one byte at a time, as the fuzz target compares them: the same double, the same end.
TEST(QuickNumber, ReadsACellsBytesAtOnceAsOneByteAtATime) {
  constexpr std::array<char, 10> kEnds = {'<', '.', 'e', 'E', ' ', '-', '/', ':', '\0', '\xB9'};
  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> run(0, 34);
  std::uniform_int_distribution<std::size_t> end(0, kEnds.size() - 1);
  for (int i = 0; i < 100000; ++i) {
    std::string cell;
    if (i % 7 == 0) cell += '-';
    for (int d = run(random); d > 0; --d) cell += static_cast<char>('0' + digit(random));
    if (i % 4 != 0) cell += '.';
    for (int d = run(random) % (i % 3 == 0 ? 35 : 20); d > 0; --d) cell += static_cast<char>('0' + digit(random));
    cell += kEnds[end(random)];
    cell += "/v></c><c r=\"B2\" t=\"s\"><v>17</v></c></row>";
    double at_once = 0;
    const char* at_once_end = ReadQuickNumber(cell.data(), cell.data() + cell.size(), at_once);
    SetVectorByteScans(false);
    double by_byte = 0;
    const char* by_byte_end = ReadQuickNumber(cell.data(), cell.data() + cell.size(), by_byte);
    SetVectorByteScans(true);
    ASSERT_EQ(at_once_end == nullptr, by_byte_end == nullptr) << cell;
    if (!at_once_end) continue;
    ASSERT_EQ(at_once_end, by_byte_end) << cell;
    ASSERT_EQ(Bits(at_once), Bits(by_byte)) << cell;
  }
}

// The digits leading eight bytes, counted and valued the way a loop over the bytes would.
DigitRun LeadingDigitsByLoop(const std::array<char, kWordDigits>& word) {
  DigitRun run{0, 0};
  while (run.count < word.size() && word[run.count] >= '0' && word[run.count] <= '9') {
    run.value = run.value * 10 + static_cast<std::uint64_t>(word[run.count] - '0');
    ++run.count;
  }
  return run;
}

TEST(LeadingDigits, CountsAndValuesThemAsALoopOverTheBytesWould) {
  // The bytes either side of the digits, and those whose high bit or carry could mislead.
  constexpr std::array<unsigned char, 16> kBytes = {'0', '1', '5',  '8',  '9',  '/',  ':',  '.',
                                                    '<', ' ', 0x00, 0x7F, 0x80, 0xB9, 0xCA, 0xFF};
  std::mt19937 random(20261231);
  std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
  std::uniform_int_distribution<std::size_t> digits_first(0, kWordDigits);
  for (int i = 0; i < 200000; ++i) {
    std::array<char, kWordDigits> word{};
    // Mostly digits up to a point, as cells have them, then anything.
    const std::size_t lead = digits_first(random);
    for (std::size_t b = 0; b < word.size(); ++b) {
      word[b] = static_cast<char>(b < lead ? '0' + static_cast<int>(pick(random) % 10) : kBytes[pick(random)]);
    }
    const DigitRun expected = LeadingDigitsByLoop(word);
    const DigitRun run = LeadingDigits(word.data());
    ASSERT_EQ(run.count, expected.count) << std::string(word.data(), word.size());
    ASSERT_EQ(run.value, expected.value) << std::string(word.data(), word.size());
  }
}

}  // namespace
}  // namespace parvane::detail
