// SPDX-License-Identifier: MIT
#pragma once

// Reading the common row and cell shapes straight from the tokenizer's buffer. What runs per cell
// is defined here, not in worksheet_fast_path.cpp: the scan and the workers reading ahead both
// call it from their own files, and it pays only when inlined into their loops.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/quick_number.h"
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

}  // namespace parvane::detail
