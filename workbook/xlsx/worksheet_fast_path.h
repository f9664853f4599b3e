// SPDX-License-Identifier: MIT
#pragma once

// Reading the common row and cell shapes straight from the tokenizer's buffer. What runs per cell
// is defined here, not in worksheet_fast_path.cpp: the scan and the workers reading ahead both
// call it from their own files, and it pays only when inlined into their loops.

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/xml_bytes.h"
#include "workbook/xlsx/xml_scanner.h"
#include "workbook/xlsx/xml_start_tag.h"

namespace parvane::detail {

// How far ahead the fast path reads for one element before it leaves it to the tokenizer: a
// cell of a number or a shared string is under 200 bytes even pretty-printed, and 4 KiB also
// covers short texts and the start tag of any real row; longer ones take the general way.
inline constexpr std::size_t kFastLookahead = 4096;
// Attributes a tag read the fast way may carry (a cell has at most r, s, t, cm, vm, ph; a row
// about eight); a tag with more takes the general way.
inline constexpr std::size_t kFastAttributes = 16;

// How a fast read of one element went: read whole; cut off by the end of what is buffered (more
// may complete it); or a shape it leaves to the tokenizer, which also names any error.
enum class Fast { Done, NeedMore, Unknown };

// The attributes of a start tag read the fast way: only the two the reader looks at. Set by
// the reading functions themselves, so the hot path never clears a whole struct.
struct FastTag {
  const std::string_view* r;
  const std::string_view* t;
  std::string_view r_value;
  std::string_view t_value;
  bool empty;  // written <c .../>
};

// Whether the start tag ends at p (two bytes readable), with '>' or "/>": then `at` goes past
// it and `tag.empty` tells which.
[[gnu::always_inline]] inline bool EndsTag(const char* p, const char*& at, FastTag& tag) {
  if (p[0] == '>') {
    at = p + 1;
    return true;
  }
  if (p[0] == '/' && p[1] == '>') {
    at = p + 2;
    tag.empty = true;
    return true;
  }
  return false;
}

// The attributes writers put on nearly every cell, as they write them: r, s and t, each at most
// once and in that order, one space before each, values in double quotes. Read without the
// general loop's name scan and check for repeated names; false when the tag goes on any other
// way (or is cut off), and the general loop then reads it again from its start.
[[gnu::always_inline]] inline bool ReadUsualAttributes(const char*& at, const char* stop, FastTag& tag) {
  constexpr std::ptrdiff_t kBeforeValue = 4;  // ' ', the name, '=', '"'
  tag.r = nullptr;
  tag.t = nullptr;
  tag.empty = false;
  const char* p = at;
  char last = 0;
  for (;;) {
    if (stop - p < 2) return false;
    if (EndsTag(p, at, tag)) return true;
    if (stop - p < kBeforeValue || p[0] != ' ' || p[2] != '=' || p[3] != '"') return false;
    const char name = p[1];
    if ((name != 'r' && name != 's' && name != 't') || name <= last) return false;
    const char* value = p + kBeforeValue;
    p = FindFirstOf(value, stop, '"', '<', '&');
    if (p >= stop || *p != '"') return false;
    if (name == 'r') {
      tag.r_value = std::string_view(value, static_cast<std::size_t>(p - value));
      tag.r = &tag.r_value;
    } else if (name == 't') {
      tag.t_value = std::string_view(value, static_cast<std::size_t>(p - value));
      tag.t = &tag.t_value;
    }
    last = name;
    ++p;
  }
}

// The attributes writers put on rows, in the order they write them: at most once each, so names
// that only ever come later in this list cannot repeat one.
inline constexpr std::array<std::string_view, 13> kUsualRowAttributes = {
    "r",        "spans",    "s",  "customFormat",   "ht", "hidden", "customHeight", "outlineLevel", "collapsed",
    "thickTop", "thickBot", "ph", "x14ac:dyDescent"};

// A row's usual attributes, as writers write them (see ReadUsualAttributes): each of
// kUsualRowAttributes at most once and in that order, a space before each, values in double
// quotes. False when the tag goes on any other way.
[[gnu::always_inline]] inline bool ReadUsualRowAttributes(const char*& at, const char* stop, FastTag& tag) {
  constexpr std::size_t kLongestName = 15;  // "x14ac:dyDescent"
  tag.r = nullptr;
  tag.t = nullptr;
  tag.empty = false;
  const char* p = at;
  std::size_t next = 0;  // the first of kUsualRowAttributes that may still come
  for (;;) {
    if (stop - p < 2) return false;
    if (EndsTag(p, at, tag)) return true;
    if (p[0] != ' ') return false;
    const char* name = p + 1;
    const char* equals = name;
    while (equals < stop && equals - name <= static_cast<std::ptrdiff_t>(kLongestName) && *equals != '=') ++equals;
    if (stop - equals < 2 || *equals != '=' || equals[1] != '"') return false;
    const std::string_view written(name, static_cast<std::size_t>(equals - name));
    std::size_t known = next;
    while (known < kUsualRowAttributes.size() && !SameXmlName(kUsualRowAttributes[known], written)) ++known;
    if (known == kUsualRowAttributes.size()) return false;
    next = known + 1;
    const char* value = equals + 2;
    p = FindFirstOf(value, stop, '"', '<', '&');
    if (p >= stop || *p != '"') return false;
    if (known == 0) {
      tag.r_value = std::string_view(value, static_cast<std::size_t>(p - value));
      tag.r = &tag.r_value;
    }
    ++p;
  }
}

// Any attributes, as the tokenizer reads them: see ReadTagRest.
[[gnu::always_inline]] inline Fast ReadAnyAttributes(const char*& at, const char* stop, FastTag& tag) {
  tag.r = nullptr;
  tag.t = nullptr;
  tag.empty = false;
  // Left uninitialised on purpose: only the first `count` are read, and clearing them per
  // tag cost more than the whole rest of it.
  const char* seen[kFastAttributes];
  std::size_t seen_size[kFastAttributes];
  std::size_t count = 0;
  const char* p = at;
  for (;;) {
    TagAttribute attribute;
    const TagStep step = ScanTagStep(p, stop, attribute);
    if (step == TagStep::End || step == TagStep::EmptyEnd) {
      tag.empty = step == TagStep::EmptyEnd;
      at = p;
      return Fast::Done;
    }
    if (step == TagStep::NeedMore) return Fast::NeedMore;
    if (step != TagStep::Attribute || attribute.entity || count == kFastAttributes) return Fast::Unknown;
    for (std::size_t i = 0; i < count; ++i) {
      if (SameXmlName(std::string_view(seen[i], seen_size[i]), attribute.name)) return Fast::Unknown;
    }
    seen[count] = attribute.name.data();
    seen_size[count] = attribute.name.size();
    ++count;
    if (attribute.name.size() == 1 && attribute.name[0] == 'r') {
      tag.r_value = attribute.raw;
      tag.r = &tag.r_value;
    } else if (attribute.name.size() == 1 && attribute.name[0] == 't') {
      tag.t_value = attribute.raw;
      tag.t = &tag.t_value;
    }
  }
}

// Reads a start tag on from just past its name to just past its '>' or "/>", accepting only
// what the tokenizer accepts with the same meaning: values with entities, and anything it would
// refuse, are left to it.
[[gnu::always_inline]] inline Fast ReadTagRest(const char*& at, const char* stop, FastTag& tag) {
  if (ReadUsualAttributes(at, stop, tag)) return Fast::Done;
  return ReadAnyAttributes(at, stop, tag);
}

// `view` starts with '<' and the element name `name` followed by what may end a name there.
[[gnu::always_inline]] inline bool StartsElement(std::string_view view, std::string_view name) {
  if (view.size() < name.size() + 2 || view[0] != '<') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (view[i + 1] != name[i]) return false;
  }
  const char after = view[name.size() + 1];
  return IsXmlSpace(after) || after == '>' || after == '/';
}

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

// A row's start tag as writers mostly write it, <row r="7"> or <row r="7" spans="1:7">, read
// with its number (1 to 1048576, no leading zero) and the digits that write it, without the
// attribute loop: the end of the tag, or nullptr for any other tag (or one cut off by `stop`),
// which ReadFastRowStart reads.
[[gnu::always_inline]] inline const char* ReadUsualRowStart(const char* p, const char* stop, std::uint32_t& number,
                                                            std::string_view& written) {
  constexpr std::string_view kOpen = "<row r=\"";
  constexpr std::string_view kSpans = " spans=\"";
  constexpr std::ptrdiff_t kMaxRowDigits = 7;
  constexpr std::ptrdiff_t kMaxSpansBytes = 16;
  // The whole tag at its longest, so that nothing below reads past `stop`.
  constexpr std::ptrdiff_t kLongest = kOpen.size() + kMaxRowDigits + 1 + kSpans.size() + kMaxSpansBytes + 2;
  if (stop - p < kLongest || std::string_view(p, kOpen.size()) != kOpen) return nullptr;
  p += kOpen.size();
  if (*p < '1' || *p > '9') return nullptr;
  const char* digits = p;
  std::uint32_t n = 0;
  if (WordDigitsUsed()) {
    const DigitRun run = LeadingDigits(p);
    if (run.count > static_cast<std::size_t>(kMaxRowDigits)) return nullptr;
    n = static_cast<std::uint32_t>(run.value);
    p += run.count;
  } else {
    while (p - digits < kMaxRowDigits && static_cast<unsigned char>(*p - '0') < 10) {
      n = n * 10 + static_cast<std::uint32_t>(*p++ - '0');
    }
  }
  const std::string_view number_digits(digits, static_cast<std::size_t>(p - digits));
  if (*p++ != '"' || n > kSheetRows) return nullptr;
  if (std::string_view(p, kSpans.size()) == kSpans) {
    p += kSpans.size();
    const char* value = p;
    while (p - value < kMaxSpansBytes && (static_cast<unsigned char>(*p - '0') < 10 || *p == ':' || *p == ' ')) ++p;
    if (*p++ != '"') return nullptr;
  }
  if (*p != '>') return nullptr;
  number = n;
  written = number_digits;
  return p + 1;
}

// A row's start tag: <row r="7" spans="1:7" ...> or <row .../>.
Fast ReadFastRowStart(std::string_view view, FastTag& tag, std::size_t& bytes);

struct FastCell {
  FastTag tag;
  const std::string_view* value;
  std::string_view value_text;
  std::size_t bytes;
};

// The common cells, with any white space between their elements: <c .../>, <c ...></c> and
// <c ...><v>text</v></c> where the text has no entity and no carriage return.
[[gnu::always_inline]] inline Fast ReadFastCell(std::string_view view, FastCell& cell) {
  cell.value = nullptr;
  if (view.size() < 3) return Fast::NeedMore;
  if (!StartsElement(view, "c")) return Fast::Unknown;
  const char* begin = view.data();
  const char* stop = begin + view.size();
  const char* p = begin + 2;
  if (const Fast result = ReadTagRest(p, stop, cell.tag); result != Fast::Done) return result;
  if (!cell.tag.empty) {
    constexpr std::size_t kTagBytes = 4;  // "</c>", and at least what "<v>" needs to be told apart
    p = SkipSpace(p, stop);
    if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
    if (p[0] == '<' && p[1] == 'v' && p[2] == '>') {
      const char* text = p + 3;
      p = text;
      p = FindFirstOf(p, stop, '<', '&', '\r');
      if (p >= stop) return Fast::NeedMore;
      if (*p != '<') return Fast::Unknown;
      cell.value_text = std::string_view(text, static_cast<std::size_t>(p - text));
      cell.value = &cell.value_text;
      if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
      if (p[1] != '/' || p[2] != 'v' || p[3] != '>') return Fast::Unknown;
      p = SkipSpace(p + kTagBytes, stop);
      if (stop - p < static_cast<std::ptrdiff_t>(kTagBytes)) return Fast::NeedMore;
    }
    if (p[0] != '<' || p[1] != '/' || p[2] != 'c') return Fast::Unknown;
    p = SkipSpace(p + 3, stop);
    if (p >= stop) return Fast::NeedMore;
    if (*p != '>') return Fast::Unknown;
    ++p;
  }
  cell.bytes = static_cast<std::size_t>(p - begin);
  return Fast::Done;
}

// The end tag of the open element `name`, allowing white space before its '>'.
Fast ReadFastEndTag(std::string_view view, std::string_view name, std::size_t& bytes);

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
  const unsigned __int128 numerator = mantissa << scale;
  const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
  const bool inexact = static_cast<unsigned __int128>(quotient) * divisor != numerator;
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
