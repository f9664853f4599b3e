// SPDX-License-Identifier: MIT
#include "fuzz/report_records.h"

#include <bit>
#include <stdexcept>

namespace parvane::fuzz {
namespace {

// Translates between raw bytes and report records in both directions. DecodeRecords accepts any
// input: it draws bytes through Reader, reduces counts and kinds to their ranges by remainder, and
// leaves characters to DecodeText. EncodeRecords goes the other way and throws on what the layout
// cannot hold. Text lengths count UTF-16 units, not bytes or characters, so a change to the layout
// has to be made on both sides.
enum CellKind : std::uint8_t { kNumber = 0, kText = 1, kEmpty = 2, kKinds = 3 };

// Character encodings of the input: one byte below 0x80, two bytes for the rest of the BMP
// below U+7F00, three bytes after 0xFF for U+10000..U+1FFFF.
constexpr std::uint8_t kTwoByteFlag = 0x80;
// This value also has the kTwoByteFlag bit set, so DecodeText must test for it first.
constexpr std::uint8_t kAstralLead = 0xFF;
constexpr char32_t kReplacement = 0xFFFD;

// Takes bytes off the front of a borrowed span, which must outlive the reader. Past the end it
// yields zeros and does not fail, so loops have to ask done().
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  bool done() const { return rest_.empty(); }
  std::uint8_t u8() {
    if (rest_.empty()) return 0;
    const std::uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    // The low byte comes first; if the input runs out, the high bytes stay zero.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
    return v;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// Picks the UTF-8 length by range, then puts six bits in each following byte: U+0436 becomes 0xD0
// 0xB6. It does not reject surrogates.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string DecodeText(Reader& in) {
  // The remainder keeps the length within 0 to 32767; a stored 32768 becomes 0.
  const std::size_t length = in.u16() % (kMaxTextUnits + 1);
  std::string text;
  std::size_t units = 0;
  while (units < length && !in.done()) {
    const std::uint8_t lead = in.u8();
    char32_t c = 0;
    if (lead == kAstralLead) {
      c = 0x10000 + in.u16();
    } else if (lead & kTwoByteFlag) {
      // The lead's low seven bits are the high byte: 0x84 0x36 gives U+0436.
      c = static_cast<char32_t>((lead & 0x7F) << 8 | in.u8());
      // A lone surrogate is no character: UTF-8 cannot carry it to the writer.
      if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    } else {
      c = lead;
    }
    const std::size_t needs = c >= 0x10000 ? 2 : 1;
    // A character needing two units is dropped when only one is left, and the text ends there,
    // though its bytes are already consumed.
    if (units + needs > length) break;
    units += needs;
    AppendUtf8(text, c);
  }
  return text;
}

// Splits UTF-8 into characters, trusting each lead byte for the length. A sequence cut off at the
// end makes at() throw.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<Record> DecodeRecords(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  const std::size_t count = in.u16() % (kMaxRecords + 1);
  std::vector<Record> records;
  // A record once begun is always completed. Cells past the end of the input read kind 0 and eight
  // zero bytes, and so become the number 0.
  while (records.size() < count && !in.done()) {
    Record record;
    for (CellValue& cell : record) {
      // The remainder gives every byte a kind: 255 % 3 is 0, a number.
      switch (in.u8() % kKinds) {
        case kNumber: cell = CellValue(std::bit_cast<double>(in.u64())); break;
        case kText: cell = CellValue(DecodeText(in)); break;
        default: cell = CellValue(); break;
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<std::uint8_t> EncodeRecords(const std::vector<Record>& records) {
  // A larger count would be reduced on decoding: 1001 would turn into 0 records.
  if (records.size() > kMaxRecords) throw std::invalid_argument("too many records");
  std::vector<std::uint8_t> out;
  Put16(out, static_cast<std::uint16_t>(records.size()));
  for (const Record& record : records) {
    for (const CellValue& cell : record) {
      if (cell.is_number()) {
        out.push_back(kNumber);
        const auto bits = std::bit_cast<std::uint64_t>(cell.number());
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
      } else if (cell.text().empty()) {
        out.push_back(kEmpty);
      } else {
        out.push_back(kText);
        const std::u32string text = CodePoints(cell.text());
        std::size_t units = 0;
        // Units are summed before anything is written, because the length precedes the characters.
        for (char32_t c : text) units += c >= 0x10000 ? 2 : 1;
        if (units > kMaxTextUnits) throw std::invalid_argument("a text longer than the round trip keeps");
        Put16(out, static_cast<std::uint16_t>(units));
        for (char32_t c : text) {
          if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
          } else if (c > 0 && c < 0x7F00) {
            // Below U+7F00 the high byte is at most 0x7E, so the lead stays at or below 0xFE and
            // cannot be taken for kAstralLead.
            out.push_back(static_cast<std::uint8_t>(kTwoByteFlag | (c >> 8)));
            out.push_back(static_cast<std::uint8_t>(c));
          } else if (c >= 0x10000 && c < 0x20000) {
            out.push_back(kAstralLead);
            Put16(out, static_cast<std::uint16_t>(c - 0x10000));
          } else {
            // This covers U+7F00 to U+FFFF and everything from U+20000 up, which have no form in
            // this layout.
            throw std::invalid_argument("a character the record bytes cannot hold");
          }
        }
      }
    }
  }
  return out;
}

}  // namespace parvane::fuzz
