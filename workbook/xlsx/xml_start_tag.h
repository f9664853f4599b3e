// SPDX-License-Identifier: MIT
#pragma once

// The grammar of a start tag past its name, stated once: the tokenizer reads every tag by it and
// names what it refuses; the worksheet's fast path reads the tags of the common shapes by it and
// leaves anything it refuses (or a value with an entity) to the tokenizer.

#include <cstddef>
#include <string_view>

#include "workbook/xlsx/xml_bytes.h"

namespace parvane::detail {

// What the next step of a start tag read: one attribute; the tag's end, '>' or "/>"; the end of
// the bytes at hand (more may complete it); or a fault, which the tokenizer names.
enum class TagStep {
  Attribute,
  End,
  EmptyEnd,
  NeedMore,
  BadAttribute,     // no white space before it, or a byte no name starts with
  NoValue,          // no '=' after the name
  NotQuoted,        // the value is not in quotes
  LessThanInValue,  // a '<' before the closing quote
  BadSlash,         // a '/' not followed by '>'
};

struct TagAttribute {
  std::string_view name;  // as written, with any prefix
  std::string_view raw;   // the value between its quotes, entities not decoded
  bool entity;            // whether `raw` holds an '&'
};

// Reads from `p` (just past the tag's name or its last attribute) the white space and then one
// attribute or the tag's end, and moves `p` past them. On NeedMore and on a fault `p` is left
// anywhere in between: the caller reads the tag again from its start, or refuses it.
[[gnu::always_inline]] inline TagStep ScanTagStep(const char*& p, const char* stop, TagAttribute& attribute) {
  const char* before = p;
  p = SkipSpace(p, stop);
  if (p >= stop) return TagStep::NeedMore;
  if (*p == '>') {
    ++p;
    return TagStep::End;
  }
  if (*p == '/') {
    if (p + 1 >= stop) return TagStep::NeedMore;
    if (p[1] != '>') return TagStep::BadSlash;
    p += 2;
    return TagStep::EmptyEnd;
  }
  if (p == before || !IsXmlNameStart(*p)) return TagStep::BadAttribute;
  const char* name = p++;
  while (p < stop && IsXmlNameChar(*p)) ++p;
  attribute.name = std::string_view(name, static_cast<std::size_t>(p - name));
  p = SkipSpace(p, stop);
  if (p >= stop) return TagStep::NeedMore;
  if (*p != '=') return TagStep::NoValue;
  p = SkipSpace(p + 1, stop);
  if (p >= stop) return TagStep::NeedMore;
  const char quote = *p;
  if (quote != '"' && quote != '\'') return TagStep::NotQuoted;
  const char* value = ++p;
  attribute.entity = false;
  for (;;) {
    p = FindFirstOf(p, stop, quote, '<', '&');
    if (p >= stop) return TagStep::NeedMore;
    if (*p == quote) break;
    if (*p == '<') return TagStep::LessThanInValue;
    attribute.entity = true;
    ++p;
  }
  attribute.raw = std::string_view(value, static_cast<std::size_t>(p - value));
  ++p;
  return TagStep::Attribute;
}

}  // namespace parvane::detail
