// SPDX-License-Identifier: MIT
#pragma once

// What a byte is in XML, as the tokenizer and the worksheet's fast path both read it: the two
// must agree, or a tag read the fast way would differ from the same tag read the general way.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace detail {

// The byte searches here look 16 bytes at a time where SSE2 is there (every x86-64): runs
// here are short and of varying length, and a byte loop pays a mispredicted branch at each end.
inline constexpr std::ptrdiff_t kVectorBytes = 16;
#if defined(__SSE2__)
inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
inline unsigned Mask(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
#endif

// The searches below look 16 bytes at a time while that many are left, or, once the fuzz
// target has asked for the one-byte-at-a-time path it compares them with, never. A plain
// variable, read once per search: set only while no scan runs (threads started after see it).
inline std::ptrdiff_t vector_scan_bytes = kVectorBytes;
inline void SetVectorByteScans(bool on) {
  vector_scan_bytes = on ? kVectorBytes : std::numeric_limits<std::ptrdiff_t>::max();
}

#if defined(__SSE2__)
// A bit per byte of the 16: set where the byte is XML white space.
[[gnu::always_inline]] inline unsigned SpaceBits(__m128i bytes) {
  return Mask(_mm_or_si128(_mm_or_si128(Equal(bytes, ' '), Equal(bytes, '\n')),
                           _mm_or_si128(Equal(bytes, '\t'), Equal(bytes, '\r'))));
}
#endif

[[gnu::always_inline]] inline const char* SkipSpace(const char* p, const char* stop) {
  if (p < stop && !IsXmlSpace(*p)) return p;
#if defined(__SSE2__)
  constexpr unsigned kAll = 0xFFFF;
  while (stop - p >= vector_scan_bytes) {
    const unsigned other = ~SpaceBits(Load(p)) & kAll;
    if (other != 0) return p + __builtin_ctz(other);
    p += kVectorBytes;
  }
#endif
  while (p < stop && IsXmlSpace(*p)) ++p;
  return p;
}

// The bytes last met at one place, 16 or 32 of them at most: indented XML repeats its
// indentation, and a writer puts the same bytes between a cell's tags in every row (a style, a
// type, the indentation).
template <std::ptrdiff_t kRoom>
struct BytesMet {
  static_assert(kRoom == kVectorBytes || kRoom == 2 * kVectorBytes);
  alignas(kVectorBytes) std::array<char, kRoom> bytes{};
  std::uint32_t length = 0;  // 0 until met
  std::uint32_t mask = 0;    // a bit for each of them
};

// Whether the bytes at p are the ones met, told in one step of 16-byte comparisons rather than
// searched for their end, so the reading after them need not wait for the search. Only bytes a
// check has passed are kept, so what follows them is read as the checks after those bytes would
// read it. For a caller that has made sure kRoom bytes are readable at p and the vector scans are
// on: the cells of an indented sheet ask three times a cell, and the room of each, and the
// variable that says the vector scans are on (read again after every byte stored), were a
// seventh of the instructions of the parse of the pretty-printed copy.
template <std::ptrdiff_t kRoom>
[[gnu::always_inline]] inline bool SameBytesAsBeforeWithin(const char* p, const BytesMet<kRoom>& met) {
#if defined(__SSE2__)
  if (met.length == 0) return false;
  const auto* kept = reinterpret_cast<const __m128i*>(met.bytes.data());
  unsigned same = Mask(_mm_cmpeq_epi8(Load(p), _mm_load_si128(kept)));
  if constexpr (kRoom > kVectorBytes)
    same |= Mask(_mm_cmpeq_epi8(Load(p + kVectorBytes), _mm_load_si128(kept + 1))) << kVectorBytes;
  return (same & met.mask) == met.mask;
#else
  static_cast<void>(p);
  static_cast<void>(met);
  return false;
#endif
}

// The same, where the room and the vector scans are still to be checked.
template <std::ptrdiff_t kRoom>
[[gnu::always_inline]] inline bool SameBytesAsBefore(const char* p, const char* stop, const BytesMet<kRoom>& met) {
  // With the vector scans on, vector_scan_bytes is 16: only a record of 32 needs its room checked.
  // The record first: a compact sheet's are empty.
  if (met.length == 0 || stop - p < vector_scan_bytes) return false;
  if constexpr (kRoom > kVectorBytes) {
    if (stop - p < kRoom) return false;
  }
  return SameBytesAsBeforeWithin(p, met);
}

// Keeps the bytes from `from` to `to` that a check has just passed, when they fit.
template <std::ptrdiff_t kRoom>
inline void RememberBytes(const char* from, const char* to, const char* stop, BytesMet<kRoom>& met) {
  constexpr std::ptrdiff_t kMaskBits = 32;
  const std::ptrdiff_t length = to - from;
  if (length <= 0 || length > kRoom || stop - from < kRoom) return;
  std::copy_n(from, kRoom, met.bytes.data());
  met.length = static_cast<std::uint32_t>(length);
  met.mask = length == kMaskBits ? ~0u : (1u << length) - 1;
}

// The white space last met at one place between elements, and the byte after it.
using SpaceRun = BytesMet<kVectorBytes>;

// SkipSpace where the run is likely the one met last at the same place. The run and the byte
// after it must be the same bytes; `run` learns each run under 16 bytes. Where a run was met, it
// is looked for first: it begins with white space, so it matches nothing else, and the place needs
// no look at its first byte alone.
[[gnu::always_inline]] inline const char* SkipSpaceAsBefore(const char* p, const char* stop, SpaceRun& run) {
  if (SameBytesAsBefore(p, stop, run)) return p + run.length - 1;
  if (p < stop && !IsXmlSpace(*p)) return p;
  const char* end = SkipSpace(p, stop);
  if (end - p < kVectorBytes) RememberBytes(p, end + 1, stop, run);
  return end;
}

// The same where two runs take turns at one place, one before an element and one before an end
// tag: a pretty-printed row indents its cells deeper than its end tag, and one run learning both
// would miss twice a row. A run that ends before "</" is learnt as `before_end`.
[[gnu::always_inline]] inline const char* SkipSpaceAsBefore(const char* p, const char* stop, SpaceRun& run,
                                                            SpaceRun& before_end) {
  if (SameBytesAsBefore(p, stop, run)) return p + run.length - 1;
  if (p < stop && !IsXmlSpace(*p)) return p;
  if (SameBytesAsBefore(p, stop, before_end)) return p + before_end.length - 1;
  const char* end = SkipSpace(p, stop);
  if (end - p < kVectorBytes) RememberBytes(p, end + 1, stop, stop - end >= 2 && end[1] == '/' ? before_end : run);
  return end;
}

// The first of the three bytes a, b, c from p on, or `stop`.
[[gnu::always_inline]] inline const char* FindFirstOf(const char* p, const char* stop, char a, char b, char c) {
#if defined(__SSE2__)
  while (stop - p >= vector_scan_bytes) {
    const __m128i bytes = Load(p);
    const unsigned hits = Mask(_mm_or_si128(_mm_or_si128(Equal(bytes, a), Equal(bytes, b)), Equal(bytes, c)));
    if (hits != 0) return p + __builtin_ctz(hits);
    p += kVectorBytes;
  }
#endif
  while (p < stop && *p != a && *p != b && *p != c) ++p;
  return p;
}

}  // namespace detail

}  // namespace parvane
