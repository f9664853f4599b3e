// SPDX-License-Identifier: MIT
#include "workbook/xlsx/shared_strings.h"

#include <algorithm>
#include <charconv>

#include "workbook/xlsx/ooxml_escapes.h"
#include "workbook/xlsx/worksheet_fast_path.h"
#include "workbook/xlsx/xml_bytes.h"
#include "workbook/xlsx/xml_scanner.h"

namespace parvane {
namespace {

// A lying uniqueCount must not make us reserve much: past this, the table grows as it reads.
constexpr std::size_t kMaxReservedStrings = 1 << 20;

void CollectText(XmlScanner& scanner, std::string& raw) {
  raw.append(scanner.element_text());
  if (raw.size() > kMaxStringBytes) {
    scanner.fail("a string is longer than " + std::to_string(kMaxStringBytes) + " bytes");
  }
}

using detail::Fast;

// The two shapes nearly every writer saves a plain string in, with or without white space
// between the item's tags; anything else (rich runs, phonetic runs, prefixes, other attributes)
// takes the tokenizer.
constexpr char kPreserve[] = " xml:space=\"preserve\"";

// Takes `expected` at `p`, or tells whether what is buffered differs or only stops short. A
// byte loop over a literal of known length: a call to memcmp here cost a third of the time.
template <std::size_t N>
[[gnu::always_inline]] inline Fast Expect(const char*& p, const char* stop, const char (&expected)[N]) {
  constexpr std::size_t kSize = N - 1;
  const std::size_t have = std::min(static_cast<std::size_t>(stop - p), kSize);
  for (std::size_t i = 0; i < have; ++i) {
    if (p[i] != expected[i]) return Fast::Unknown;
  }
  if (have < kSize) return Fast::NeedMore;
  p += kSize;
  return Fast::Done;
}

// Reads one item of a shape above from the start of `view`: its text as written and its length.
// Text with an entity, a carriage return or a "_x" (maybe an escape) is left to the tokenizer,
// so what is taken here needs no decoding at all.
Fast ReadFastStringItem(std::string_view view, std::string_view& text, std::size_t& bytes) {
  const char* p = view.data();
  const char* stop = p + view.size();
  if (const Fast result = Expect(p, stop, "<si>"); result != Fast::Done) return result;
  p = detail::SkipSpace(p, stop);
  if (const Fast result = Expect(p, stop, "<t"); result != Fast::Done) return result;
  if (p == stop) return Fast::NeedMore;
  if (*p == ' ') {
    if (const Fast result = Expect(p, stop, kPreserve); result != Fast::Done) return result;
    if (p == stop) return Fast::NeedMore;
  }
  if (*p != '>') return Fast::Unknown;
  const char* begin = ++p;
  p = detail::FindFirstOf(p, stop, '<', '&', '\r');
  if (p == stop) return Fast::NeedMore;
  if (*p != '<') return Fast::Unknown;
  text = std::string_view(begin, static_cast<std::size_t>(p - begin));
  for (std::size_t u = text.find('_'); u != std::string_view::npos; u = text.find('_', u + 1)) {
    if (u + 1 < text.size() && text[u + 1] == 'x') return Fast::Unknown;
  }
  if (const Fast result = Expect(p, stop, "</t>"); result != Fast::Done) return result;
  p = detail::SkipSpace(p, stop);
  if (const Fast result = Expect(p, stop, "</si>"); result != Fast::Done) return result;
  bytes = static_cast<std::size_t>(p - view.data());
  return Fast::Done;
}

// Takes the plain items at the scanner's position, and the white space between them, straight
// from its buffer; stops, having taken nothing of it, at the first item or byte it leaves to the
// tokenizer. The general reader ran at about 110 MB/s, a tenth of the time a search waits on the
// table of a large workbook.
void ReadFastStringItems(XmlScanner& scanner, SharedStrings& strings) {
  XmlScanner::Direct direct = scanner.direct();
  for (;;) {
    std::string_view view = direct.buffered();
    std::size_t space = 0;
    while (space < view.size() && IsXmlSpace(view[space])) ++space;
    direct.take(space);
    if (space == view.size()) {
      if (!direct.ensure(1)) return;
      continue;
    }
    if (strings.size() == kMaxSharedStrings) return;
    std::string_view text;
    std::size_t bytes = 0;
    for (;;) {
      view = direct.buffered();
      const Fast result = ReadFastStringItem(view, text, bytes);
      if (result == Fast::Done) break;
      if (result == Fast::Unknown || view.size() >= detail::kFastLookahead || !direct.ensure(view.size() + 1)) {
        return;
      }
    }
    strings.text_arena().append(text);
    strings.end_string();
    direct.take(bytes);
  }
}

}  // namespace

void SharedStrings::push_back(std::string_view text) {
  arena_.append(text);
  end_string();
}

void ReadStringItem(XmlScanner& scanner, std::string& out) {
  thread_local std::string raw;
  raw.clear();
  const std::size_t depth = scanner.depth();
  for (;;) {
    const XmlScanner::Token token = scanner.next();
    if (token == XmlScanner::Token::StartElement) {
      const std::string_view name = scanner.local_name();
      if (name == "t") {
        CollectText(scanner, raw);
      } else if (name != "r") {
        // Run properties, phonetic runs and their properties carry no text of the cell.
        scanner.skip_element();
      }
    } else if (token == XmlScanner::Token::EndElement && scanner.depth() < depth) {
      break;
    }
  }
  AppendUnescapedText(raw, out);
}

namespace {

// `text_bytes`: room for the text reserved at once, where the part's size is known (0 where not).
SharedStrings ReadTable(ByteSource& source, const std::filesystem::path& file, const std::string& part,
                        StringItems items, std::size_t text_bytes) {
  XmlScanner scanner(source, file, part);
  SharedStrings strings;
  strings.text_arena().reserve(text_bytes);
  if (scanner.next() != XmlScanner::Token::StartElement) scanner.fail("not a shared-strings table");
  if (scanner.local_name() != "sst") scanner.fail("not a shared-strings table");
  if (const XmlAttribute* unique = scanner.attribute("uniqueCount")) {
    std::size_t count = 0;
    std::from_chars(unique->value.data(), unique->value.data() + unique->value.size(), count);
    strings.reserve(std::min(count, kMaxReservedStrings));
  }
  for (;;) {
    if (items == StringItems::FastWhereTheyAllow && scanner.depth() == 1) ReadFastStringItems(scanner, strings);
    const XmlScanner::Token token = scanner.next();
    if (token == XmlScanner::Token::End) break;
    if (token != XmlScanner::Token::StartElement) continue;
    if (scanner.local_name() != "si") {
      scanner.skip_element();
      continue;
    }
    if (strings.size() == kMaxSharedStrings) {
      scanner.fail("more than " + std::to_string(kMaxSharedStrings) + " shared strings");
    }
    ReadStringItem(scanner, strings.text_arena());
    strings.end_string();
  }
  return strings;
}

}  // namespace

SharedStrings ReadSharedStrings(ByteSource& source, const std::filesystem::path& file, const std::string& part,
                                StringItems items) {
  return ReadTable(source, file, part, items, 0);
}

SharedStrings ReadSharedStrings(std::string_view xml, const std::filesystem::path& file, const std::string& part,
                                StringItems items) {
  MemorySource source(xml);
  // Text never outgrows the bytes it is written in. Growing the arena by doubling instead cost
  // a third of the parse (page faults, copies, and unmapping while the sheet inflates).
  return ReadTable(source, file, part, items, xml.size());
}

SharedStrings ParseSharedStrings(std::string_view xml, StringItems items) {
  return ReadSharedStrings(xml, "", "xl/sharedStrings.xml", items);
}

}  // namespace parvane
