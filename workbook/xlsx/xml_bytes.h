// SPDX-License-Identifier: MIT
#pragma once

// What a byte is in XML, as the tokenizer and the worksheet's fast path both read it: the two
// must agree, or a tag read the fast way would differ from the same tag read the general way.

#include <array>
#include <cstddef>
#include <string_view>

namespace parvane {

constexpr std::array<bool, 256> MakeXmlNameTable(bool start) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    table[static_cast<std::size_t>(c)] = letter || (!start && other);
  }
  return table;
}
// The bytes a name may start with, and go on with, as this tokenizer reads names (any byte of a
// multi-byte UTF-8 character counts as a letter).
inline constexpr std::array<bool, 256> kXmlNameStart = MakeXmlNameTable(true);
inline constexpr std::array<bool, 256> kXmlNameChar = MakeXmlNameTable(false);

// These run once or more per byte of a sheet: always inlined into the loops that call them.
[[gnu::always_inline]] inline bool IsXmlSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
[[gnu::always_inline]] inline bool IsXmlNameStart(char c) { return kXmlNameStart[static_cast<unsigned char>(c)]; }
[[gnu::always_inline]] inline bool IsXmlNameChar(char c) { return kXmlNameChar[static_cast<unsigned char>(c)]; }

// Element and attribute names are a few bytes long; a byte loop beats a call to memcmp for them.
inline bool SameXmlName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace parvane
