// SPDX-License-Identifier: MIT
#pragma once

// Plain decimals read straight from a sheet's bytes, as the fast path meets them in number cells,
// shared-string indexes and row numbers: run per cell, so defined here to be inlined.

#include <array>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "workbook/xlsx/xml_bytes.h"

namespace parvane::detail {

// The decimal digits that lead the eight bytes at p (eight must be readable): how many (0 to 8)
// and their value, found in a few steps on the bytes as one word instead of a loop whose end,
// at a length that varies from cell to cell, the processor mispredicts. Where words are not
// little-endian, or the fuzz target compares the one-byte-at-a-time path, it is never used.
struct DigitRun {
  std::size_t count;
  std::uint64_t value;
};
inline constexpr std::size_t kWordDigits = 8;
[[gnu::always_inline]] inline bool WordDigitsUsed() {
  return std::endian::native == std::endian::little && vector_scan_bytes == kVectorBytes;
}
[[gnu::always_inline]] inline DigitRun LeadingDigits(const char* p) {
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  constexpr std::uint64_t kPastNine = 0x4646464646464646;  // takes a byte over '9' to 0x80 and up
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, sizeof bytes);
  // A byte's high bit is set where it is no digit. A carry or borrow crosses only from a byte
  // that is no digit into those after it, so the first such byte and the digits before it
  // are told right.
  const std::uint64_t other = ((bytes + kPastNine) | (bytes - kZeros)) & kHighBits;
  const std::size_t count = other == 0 ? kWordDigits : static_cast<std::size_t>(std::countr_zero(other)) / 8;
  if (count == 0) return DigitRun{0, 0};
  // The digits' values moved up to the word's end, zeros before them: then pairs, then
  // fours, then the eight combined by multiplication.
  std::uint64_t v = (bytes - kZeros) << (8 * (kWordDigits - count));
  v = v * 10 + (v >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  constexpr std::uint64_t kFirstPairs = 100 + (1000000ULL << 32);
  constexpr std::uint64_t kSecondPairs = 1 + (10000ULL << 32);
  v = ((v & kPairs) * kFirstPairs + ((v >> 16) & kPairs) * kSecondPairs) >> 32;
  return DigitRun{count, v};
}

// Whether one division of exact doubles is rounded once, as IEEE arithmetic in double width does.
inline constexpr bool kExactDoubleDivision = std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0;
// Integers up to 2^53 are exact doubles; so are the powers of ten up to 1e22.
inline constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
inline constexpr std::size_t kMaxExactPowerOfTen = 22;
// Digits that always fit the 64-bit mantissa being gathered (10^19 - 1 < 2^64).
inline constexpr std::size_t kMaxGatheredDigits = 19;
inline constexpr std::array<double, kMaxExactPowerOfTen + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits whose value always fits 128 bits (10^38 - 1 < 2^128), and the powers of ten a wide
// mantissa may be divided by: 5^21 < 2^49, so a quotient scaled to 56 bits stays within 105.
inline constexpr std::size_t kMaxWideDigits = 38;
inline constexpr std::size_t kMaxWidePowerOfTen = 21;
// Bits of a double's significand, and of the quotient it is rounded from (two more at least:
// one to round by and one sticky).
inline constexpr int kSignificandBits = 53;
inline constexpr int kQuotientBits = 55;

inline constexpr std::array<std::uint64_t, kMaxWidePowerOfTen + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxWidePowerOfTen + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

inline int BitWidth(unsigned __int128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(value);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// numerator / divisor and its remainder, where the quotient fits 64 bits. On x86-64 that is one
// machine division, which GCC does not use for a 128-bit numerator (it cannot know the quotient
// fits) but calls a general routine, with a product to tell the remainder after.
[[gnu::always_inline]] inline std::uint64_t NarrowQuotient(unsigned __int128 numerator, std::uint64_t divisor,
                                                           std::uint64_t& remainder) {
#if defined(__x86_64__) && defined(__GNUC__)
  std::uint64_t quotient = 0;
  asm("divq %[divisor]"
      : "=a"(quotient), "=d"(remainder)
      : [divisor] "rm"(divisor), "a"(static_cast<std::uint64_t>(numerator)),
        "d"(static_cast<std::uint64_t>(numerator >> 64)));
  return quotient;
#else
  const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
  remainder = static_cast<std::uint64_t>(numerator - static_cast<unsigned __int128>(quotient) * divisor);
  return quotient;
#endif
}

// mantissa / 10^fraction_digits rounded once to the nearest double (ties to even), as
// std::from_chars rounds it, when it is at most 2^55 times 5^fraction_digits (every plain
// decimal of a sheet): 10^k is 5^k * 2^k, so the quotient by 5^k is taken in whole numbers,
// scaled to 55 or 56 bits (a 64-bit quotient of a 64-bit divisor: one machine division), and
// rounded by its low bits and its remainder. False for larger values. Pretty-printed sheets
// hold numbers such as "165714.480000000010477", 21 digits, which the division of two exact
// doubles cannot take. Precondition: 0 < mantissa, fraction_digits <= kMaxWidePowerOfTen.
inline bool RoundedQuotient(unsigned __int128 mantissa, std::size_t fraction_digits, double& value) {
  const std::uint64_t divisor = kPowersOfFive[fraction_digits];
  const int scale = kQuotientBits - BitWidth(mantissa) + BitWidth(divisor);
  if (scale < 0) return false;
  // The numerator has 55 bits more than the divisor, so the quotient has at most 56.
  const unsigned __int128 numerator = mantissa << scale;
  std::uint64_t remainder = 0;
  const std::uint64_t quotient = NarrowQuotient(numerator, divisor, remainder);
  const bool inexact = remainder != 0;
  const int extra = BitWidth(quotient) - kSignificandBits;
  std::uint64_t significand = quotient >> extra;
  const std::uint64_t dropped = quotient & ((std::uint64_t{1} << extra) - 1);
  const std::uint64_t half = std::uint64_t{1} << (extra - 1);
  if (dropped > half || (dropped == half && (inexact || (significand & 1) != 0))) ++significand;
  // value = significand * 2^exponent, built from its bits: ldexp is a call, and this runs for
  // every number of a pretty-printed sheet. A carry out of the significand moves the exponent.
  int exponent = extra - scale - static_cast<int>(fraction_digits);
  if (significand >> kSignificandBits != 0) {
    significand >>= 1;
    ++exponent;
  }
  constexpr int kBias = 1023;
  constexpr int kMaxBiased = 2046;
  const int biased = exponent + kSignificandBits - 1 + kBias;
  if (biased < 1 || biased > kMaxBiased) return false;
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << (kSignificandBits - 1);
  const std::uint64_t bits = static_cast<std::uint64_t>(biased) << (kSignificandBits - 1) | (significand - kHiddenBit);
  value = std::bit_cast<double>(bits);
  return true;
}

inline constexpr std::array<std::uint64_t, kMaxGatheredDigits + 1> kWholePowersOfTen = [] {
  std::array<std::uint64_t, kMaxGatheredDigits + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The digits from p on, gathered into `high` while all that `count` has seen are at most
// kMaxGatheredDigits, and from then on all of them into `wide` (which wraps past kMaxWideDigits;
// the caller refuses those). A run of digits that crosses the limit goes on word by word.
[[gnu::always_inline]] inline void GatherDigits(const char*& p, const char* stop, std::uint64_t& high,
                                                unsigned __int128& wide, std::size_t& count) {
  if (WordDigitsUsed()) {
    while (stop - p >= static_cast<std::ptrdiff_t>(kWordDigits)) {
      const DigitRun run = LeadingDigits(p);
      if (count + run.count <= kMaxGatheredDigits) {
        high = high * kWholePowersOfTen[run.count] + run.value;
      } else {
        if (count <= kMaxGatheredDigits) wide = high;
        wide = wide * kWholePowersOfTen[run.count] + run.value;
      }
      count += run.count;
      p += run.count;
      if (run.count < kWordDigits) return;
    }
  }
  while (p < stop && static_cast<unsigned char>(*p - '0') < 10) {
    const auto digit = static_cast<unsigned>(*p++ - '0');
    if (count < kMaxGatheredDigits) {
      high = high * 10 + digit;
    } else {
      if (count == kMaxGatheredDigits) wide = high;
      wide = wide * 10 + digit;
    }
    ++count;
  }
}

#if defined(__SSE2__)
// The bytes a number is read from at once where that many are readable: its digits, a point
// and the byte after them within 32 take the numbers writers save, 21 significant digits and
// all, in a few vector steps, where gathering them eight at a time cost the longest ones three
// words, a wide product at each, and a loop whose end the processor mispredicts.
inline constexpr std::ptrdiff_t kNumberWindowBytes = 32;

// 32 bytes of 0xFF, then 32 of zero: the 32 bytes from kLeadingBytes.data() + 32 - n keep the
// first n of 32 and clear the rest.
inline constexpr std::array<unsigned char, 2 * kNumberWindowBytes> kLeadingBytes = [] {
  std::array<unsigned char, 2 * kNumberWindowBytes> bytes{};
  for (std::size_t i = 0; i < kNumberWindowBytes; ++i) bytes[i] = 0xFF;
  return bytes;
}();
struct WindowHalves {
  __m128i low;
  __m128i high;
};
[[gnu::always_inline]] inline WindowHalves LeadingBytes(int n) {
  const char* at = reinterpret_cast<const char*>(kLeadingBytes.data()) + kNumberWindowBytes - n;
  return {Load(at), Load(at + kVectorBytes)};
}

// The eight pairs of 16 digit values (0 to 9, one a byte), each the first times ten and the
// second, in 16-bit lanes: a multiply-add of neighbouring lanes.
[[gnu::always_inline]] inline __m128i DigitPairs(__m128i digits) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
  return _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                         _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
}
// The four fours that eight pairs make, in 32-bit lanes; then the four groups of eight that two
// sets of four fours make, the same way.
[[gnu::always_inline]] inline __m128i DigitFours(__m128i pairs) {
  return _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
}
[[gnu::always_inline]] inline __m128i DigitEights(__m128i fours, __m128i more_fours) {
  return _mm_madd_epi16(_mm_packs_epi32(fours, more_fours), _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
}
// The groups of eight digits that 32 digit values make, in four 32-bit lanes, each the most
// significant first.
[[gnu::always_inline]] inline __m128i EightDigitGroups(__m128i low, __m128i high) {
  return DigitEights(DigitFours(DigitPairs(low)), DigitFours(DigitPairs(high)));
}
// The two groups of 16 digit values, in the low 64 bits.
[[gnu::always_inline]] inline __m128i EightDigitGroups(__m128i low) {
  const __m128i fours = DigitFours(DigitPairs(low));
  return DigitEights(fours, fours);
}

// The plain decimal at p, unsigned, with 32 bytes readable there: its value and the byte after
// its digits, or nullptr where it is not one of the shapes taken here (no digit before a point,
// none after it, or longer than the window), which ReadQuickNumber then reads its own way.
// The digits before the point are moved one byte on, over it, so that all of them stand in a
// row from the second byte on, the first left zero; the groups of eight they make are then the
// number's digits times a power of ten that the divisor takes up: value = digits / 10^fraction
// = groups / 10^(fraction + bytes after the last digit). The zero first byte keeps the two
// groups of a number that ends within 16 bytes under 10^15, an exact double.
[[gnu::always_inline]] inline const char* ReadNumberWindow(const char* p, double& value) {
  constexpr int kHalf = static_cast<int>(kVectorBytes);
  constexpr int kWindow = static_cast<int>(kNumberWindowBytes);
  constexpr std::uint64_t kGroup = 100000000;
  const __m128i zeros = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i low = _mm_sub_epi8(Load(p), zeros);
  const __m128i high = _mm_sub_epi8(Load(p + kVectorBytes), zeros);
  // Set where the byte is no digit, and past the window (no byte there is one).
  const std::uint64_t others = ~(std::uint64_t{Mask(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))} |
                                 std::uint64_t{Mask(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high))} << kHalf);
  const int whole = std::countr_zero(others);
  if (whole == 0 || whole == kWindow) return nullptr;
  int end = whole;
  int fraction = 0;
  if (p[whole] == '.') {
    end = std::countr_zero(others & ~((std::uint64_t{2} << whole) - 1));
    fraction = end - whole - 1;
    if (fraction == 0 || end == kWindow) return nullptr;
  }
  // The last digit's byte once those before the point have moved one on.
  const int last = fraction == 0 ? whole : end - 1;
  const WindowHalves before = LeadingBytes(whole);
  const WindowHalves through_point = LeadingBytes(fraction == 0 ? kWindow : whole + 1);
  const WindowHalves to_end = LeadingBytes(end);
  const __m128i whole_low = _mm_and_si128(low, before.low);
  const __m128i digits_low =
      _mm_or_si128(_mm_slli_si128(whole_low, 1), _mm_andnot_si128(through_point.low, _mm_and_si128(low, to_end.low)));
  if (last < kHalf) {
    const auto groups = static_cast<std::uint64_t>(_mm_cvtsi128_si64(EightDigitGroups(digits_low)));
    const std::uint64_t digits = (groups & 0xFFFFFFFF) * kGroup + (groups >> 32);
    value = static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(fraction + kHalf - 1 - last)];
    return p + end;
  }
  const __m128i digits_high = _mm_or_si128(
      _mm_or_si128(_mm_slli_si128(_mm_and_si128(high, before.high), 1), _mm_srli_si128(whole_low, kHalf - 1)),
      _mm_andnot_si128(through_point.high, _mm_and_si128(high, to_end.high)));
  const __m128i groups = EightDigitGroups(digits_low, digits_high);
  const auto first_two = static_cast<std::uint64_t>(_mm_cvtsi128_si64(groups));
  const auto last_two = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(groups, groups)));
  constexpr int kThreeGroups = 3 * static_cast<int>(kWordDigits);
  unsigned __int128 digits = static_cast<unsigned __int128>((first_two & 0xFFFFFFFF) * kGroup + (first_two >> 32));
  digits = digits * kGroup + (last_two & 0xFFFFFFFF);
  int power = fraction + kThreeGroups - 1 - last;
  if (last >= kThreeGroups) {
    digits = digits * kGroup + (last_two >> 32);
    power += static_cast<int>(kWordDigits);
  }
  if (power > static_cast<int>(kMaxWidePowerOfTen)) return nullptr;
  if (digits == 0) {
    value = 0;
  } else if (!RoundedQuotient(digits, static_cast<std::size_t>(power), value)) {
    return nullptr;
  }
  return p + end;
}
#endif

// The plain decimal that starts at p, as writers save them ("-123", "118817.07",
// "165714.480000000010477"), read exactly as std::from_chars reads it; the return is the first
// byte after its digits, which the caller checks (an exponent, say, stops it there). Where the
// mantissa and the power of ten are both exact doubles, one correctly rounded division, at a
// fraction of from_chars' cost; up to 38 digits, the quotient in whole numbers. No digits, or
// more than these two ways take, give nullptr. Reading up to the first other byte, rather than to
// an end searched for first, spares a cell's value its second pass.
[[gnu::always_inline]] inline const char* ReadQuickNumber(const char* p, const char* stop, double& number) {
  if constexpr (!kExactDoubleDivision) return nullptr;
  const bool negative = p < stop && *p == '-';
  if (negative) ++p;
#if defined(__SSE2__)
  if (WordDigitsUsed() && stop - p >= kNumberWindowBytes) {
    double value = 0;
    if (const char* end = ReadNumberWindow(p, value)) {
      number = negative ? -value : value;
      return end;
    }
  }
#endif
  // One pass for all lengths: gathering 64 bits and again wider for long numbers cost a
  // pretty-printed sheet a sixth of its parse, where the count costs a plain one 3 %.
  std::uint64_t high = 0;
  unsigned __int128 wide = 0;
  std::size_t all_digits = 0;
  GatherDigits(p, stop, high, wide, all_digits);
  const std::size_t whole_digits = all_digits;
  if (whole_digits == 0) return nullptr;
  if (p < stop && *p == '.') {
    ++p;
    GatherDigits(p, stop, high, wide, all_digits);
    if (all_digits == whole_digits) return nullptr;
  }
  const std::size_t fraction_digits = all_digits - whole_digits;
  double value = 0;
  if (all_digits <= kMaxGatheredDigits && high <= kMaxExactMantissa && fraction_digits <= kMaxExactPowerOfTen) {
    value = static_cast<double>(high) / kPowersOfTen[fraction_digits];
  } else if (all_digits <= kMaxWideDigits && fraction_digits <= kMaxWidePowerOfTen) {
    const unsigned __int128 mantissa = all_digits <= kMaxGatheredDigits ? high : wide;
    if (mantissa != 0 && !RoundedQuotient(mantissa, fraction_digits, value)) return nullptr;
  } else {
    return nullptr;
  }
  number = negative ? -value : value;
  return p;
}

// The whole text is one plain decimal ReadQuickNumber takes.
inline bool QuickNumber(std::string_view text, double& number) {
  const char* stop = text.data() + text.size();
  double value = 0;
  if (ReadQuickNumber(text.data(), stop, value) != stop) return false;
  number = value;
  return true;
}

}  // namespace parvane::detail
