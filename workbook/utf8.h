// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace parvane {

// Appends the code point `c` (at most U+10FFFF; callers check) as UTF-8.
inline void AppendUtf8(std::uint32_t c, std::string& out) {
  // The ranges are tested in ascending order, so each code point takes its shortest form; the lead
  // byte's high bits give the length and each later byte carries six bits.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // This shift is not masked, so the caller's limit matters: U+10FFFF gives F4.
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace parvane
