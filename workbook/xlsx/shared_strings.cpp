// SPDX-License-Identifier: MIT
#include "workbook/xlsx/shared_strings.h"

#include <algorithm>
#include <charconv>

#include "workbook/xlsx/ooxml_escapes.h"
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

SharedStrings ReadSharedStrings(ByteSource& source, const std::filesystem::path& file, const std::string& part) {
  XmlScanner scanner(source, file, part);
  SharedStrings strings;
  if (scanner.next() != XmlScanner::Token::StartElement) scanner.fail("not a shared-strings table");
  if (scanner.local_name() != "sst") scanner.fail("not a shared-strings table");
  if (const XmlAttribute* unique = scanner.attribute("uniqueCount")) {
    std::size_t count = 0;
    std::from_chars(unique->value.data(), unique->value.data() + unique->value.size(), count);
    strings.reserve(std::min(count, kMaxReservedStrings));
  }
  for (;;) {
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

SharedStrings ParseSharedStrings(std::string_view xml) {
  MemorySource source(xml);
  return ReadSharedStrings(source, "", "xl/sharedStrings.xml");
}

}  // namespace parvane
