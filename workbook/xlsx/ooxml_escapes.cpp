// SPDX-License-Identifier: MIT
#include "workbook/xlsx/ooxml_escapes.h"

#include <cstdint>
#include <optional>

#include "workbook/utf8.h"

namespace parvane {
namespace {

// "_xHHHH_": underscore, 'x', four hex digits, underscore.
constexpr std::size_t kEscapeBytes = 7;
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The value is a single UTF-16 unit and may be half of a surrogate pair; the caller has to join
// the halves.
std::optional<std::uint32_t> EscapeAt(std::string_view text, std::size_t at) {
  // The length test comes first, so the indexing after it stays inside the text.
  if (at + kEscapeBytes > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// One pass, and decoded characters are not scanned again: in "_x005F_x0041_" the first escape
// yields "_" and the scan resumes at "x0041_", which is copied as it stands.
void AppendUnescapedText(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t underscore = text.find('_', i);
    if (underscore == std::string_view::npos) {
      out.append(text.substr(i));
      return;
    }
    out.append(text.substr(i, underscore - i));
    const auto code = EscapeAt(text, underscore);
    if (!code) {
      // Only the underscore is consumed, since an escape may begin at the next byte: "__x0041_"
      // becomes "_A".
      out.push_back('_');
      i = underscore + 1;
      continue;
    }
    i = underscore + kEscapeBytes;
    if (IsHighSurrogate(*code)) {
      // The low half must follow directly. D83D then DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      const auto low = EscapeAt(text, i);
      if (low && IsLowSurrogate(*low)) {
        AppendUtf8(0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00), out);
        i += kEscapeBytes;
      } else {
        // Whatever follows is left for the next round, so an ordinary escape after a lone high
        // half is still decoded.
        AppendUtf8(kReplacementCharacter, out);
      }
    } else if (IsLowSurrogate(*code)) {
      AppendUtf8(kReplacementCharacter, out);
    } else {
      AppendUtf8(*code, out);
    }
  }
}

}  // namespace parvane
