// SPDX-License-Identifier: MIT
#include "workbook/xls/biff8_record_writer.h"

#include <algorithm>
#include <array>
#include <bit>

namespace parvane::biff {
namespace {

// Build and year of the application that wrote the file; readers only look for plausible values,
// these are those of Excel 97.
constexpr std::uint16_t kBuildId = 0x0DBB;
constexpr std::uint16_t kBuildYear = 0x07CC;
// The oldest BIFF version that can read every record written: BIFF8.
constexpr std::uint32_t kLowestBiffVersion = 0x06;

// WINDOW1: a window of a usual size (twips), showing both scroll bars and the sheet tabs,
// the first sheet active and selected, tabs taking 60% of the bottom bar.
constexpr std::uint16_t kWindowWidth = 0x3A5C;
constexpr std::uint16_t kWindowHeight = 0x23BE;
constexpr std::uint16_t kWindowFlags = 0x0038;
constexpr std::uint16_t kTabRatio = 600;

// FONT: 10 pt Arial, normal weight, automatic colour: what Excel uses for the Normal style.
constexpr std::uint16_t kFontHeight = 200;
constexpr std::uint16_t kAutomaticColour = 0x7FFF;
constexpr std::uint16_t kNormalWeight = 400;
constexpr std::u16string_view kFontName = u"Arial";

// XF: parent "none" (0xFFF) plus fStyle and fLocked for a style XF; a cell XF is locked with
// parent style XF 0. Cells align to the bottom; pattern colours are the system's window colours.
constexpr std::uint16_t kStyleXfFlags = 0xFFF5;
constexpr std::uint16_t kCellXfFlags = 0x0001;
constexpr std::uint8_t kAlignBottom = 0x20;
constexpr std::uint16_t kWindowPatternColours = 0x20C0;

// Built-in number formats and styles the standard style XFs 16-20 stand for.
constexpr std::uint16_t kGeneralFormat = 0x00;
constexpr std::uint16_t kCommaFormat = 0x2B;
constexpr std::uint16_t kCommaNoDecimalsFormat = 0x29;
constexpr std::uint16_t kCurrencyFormat = 0x2C;
constexpr std::uint16_t kCurrencyNoDecimalsFormat = 0x2A;
constexpr std::uint16_t kPercentFormat = 0x09;
constexpr std::uint8_t kNormalStyle = 0;
constexpr std::uint8_t kCommaStyle = 3;
constexpr std::uint8_t kCurrencyStyle = 4;
constexpr std::uint8_t kPercentStyle = 5;
constexpr std::uint8_t kCommaNoDecimalsStyle = 6;
constexpr std::uint8_t kCurrencyNoDecimalsStyle = 7;
// STYLE: bit 15 of the XF index marks a built-in style; level 0xFF means "not an outline style".
constexpr std::uint16_t kBuiltInStyleFlag = 0x8000;
constexpr std::uint8_t kNoOutlineLevel = 0xFF;
// XF "attribute not used" bits: style XFs 1-14 leave all but the font group to their parent,
// XFs 16-20 all but the number format group.
constexpr std::uint8_t kAllAttributesUsed = 0x00;
constexpr std::uint8_t kOnlyFontUsed = 0xF4;
constexpr std::uint8_t kOnlyFormatUsed = 0xF8;

// Excel expects at least four FONT records; index 4 does not exist, so four is exactly enough.
constexpr int kFontCount = 4;

struct XfRow {
  std::uint16_t font;
  std::uint16_t format;
  bool style;
  std::uint8_t unused_attributes;
};

// The 21 XFs Excel writes into every workbook: 15 style XFs, the default cell XF, and the styles
// Comma, Comma [0], Currency, Currency [0] and Percent.
constexpr std::array<XfRow, 21> kStandardXfs = {{
    {0, kGeneralFormat, true, kAllAttributesUsed}, {1, kGeneralFormat, true, kOnlyFontUsed},
    {1, kGeneralFormat, true, kOnlyFontUsed},      {2, kGeneralFormat, true, kOnlyFontUsed},
    {2, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, true, kOnlyFontUsed},
    {0, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, true, kOnlyFontUsed},
    {0, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, true, kOnlyFontUsed},
    {0, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, true, kOnlyFontUsed},
    {0, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, true, kOnlyFontUsed},
    {0, kGeneralFormat, true, kOnlyFontUsed},      {0, kGeneralFormat, false, kAllAttributesUsed},
    {1, kCommaFormat, true, kOnlyFormatUsed},      {1, kCommaNoDecimalsFormat, true, kOnlyFormatUsed},
    {1, kCurrencyFormat, true, kOnlyFormatUsed},   {1, kCurrencyNoDecimalsFormat, true, kOnlyFormatUsed},
    {1, kPercentFormat, true, kOnlyFormatUsed},
}};

struct StyleRow {
  std::uint16_t xf;
  std::uint8_t style;
};

constexpr std::array<StyleRow, 6> kStandardStyles = {{
    {16, kCommaStyle},
    {17, kCommaNoDecimalsStyle},
    {18, kCurrencyStyle},
    {19, kCurrencyNoDecimalsStyle},
    {0, kNormalStyle},
    {20, kPercentStyle},
}};

// EXTSST: at least 8 strings per bucket, at most 128 buckets, as Excel does.
constexpr std::size_t kMinStringsPerBucket = 8;
constexpr std::size_t kMaxBuckets = 128;

void Put8(Stream& out, std::uint8_t value) { out.push_back(value); }

void Put16(Stream& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Stream& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutDouble(Stream& out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Put32(out, static_cast<std::uint32_t>(bits));
  Put32(out, static_cast<std::uint32_t>(bits >> 32));
}

void Set16(Stream& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Header(Stream& out, std::uint16_t id, std::uint16_t size) {
  Put16(out, id);
  Put16(out, size);
}

bool FitsInOneByte(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

void PutCharacters(Stream& out, std::u16string_view text, bool compressed) {
  for (char16_t c : text) {
    if (compressed) {
      Put8(out, static_cast<std::uint8_t>(c));
    } else {
      Put16(out, static_cast<std::uint16_t>(c));
    }
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// How many records the characters of a string touch when `first_room` bytes are left for them in
// the record it starts in; every CONTINUE record after that spends a byte on the option flags.
std::size_t RecordsTouched(std::size_t bytes, std::size_t first_room, std::size_t unit) {
  const std::size_t first = first_room / unit * unit;
  if (bytes <= first) return 1;
  const std::size_t next = (kMaxRecordData - 1) / unit * unit;
  return 1 + (bytes - first + next - 1) / next;
}

// Builds one SST record followed by as many CONTINUE records as its strings need.
class SstBuilder {
 public:
  explicit SstBuilder(Stream& out) : out_(out) { Begin(kSstId); }

  std::size_t room() const { return kMaxRecordData - (out_.size() - record_start_ - kRecordHeaderSize); }

  void Begin(std::uint16_t id) {
    if (id == kContinueId) Finish();
    record_start_ = out_.size();
    Header(out_, id, 0);
  }

  void Finish() {
    Set16(out_, record_start_ + 2, static_cast<std::uint16_t>(out_.size() - record_start_ - kRecordHeaderSize));
  }

  // A string that would touch one record more than it must starts a CONTINUE record instead:
  // the table stays as short as it can be, and a text of up to 16,444 one-byte or 8,221 two-byte
  // characters lies in at most two records, which is all some readers take.
  SstPlace Add(std::u16string_view text) {
    const bool compressed = FitsInOneByte(text);
    const std::size_t unit = compressed ? 1 : 2;
    const std::uint8_t flags = compressed ? 0 : kHighByteFlag;
    if (room() < kStringHeaderSize + (text.empty() ? 0 : unit) ||
        RecordsTouched(text.size() * unit, room() - kStringHeaderSize, unit) >
            RecordsTouched(text.size() * unit, kMaxRecordData - kStringHeaderSize, unit)) {
      Begin(kContinueId);
    }
    const SstPlace place{static_cast<std::uint32_t>(out_.size()),
                         static_cast<std::uint16_t>(out_.size() - record_start_)};
    Put16(out_, static_cast<std::uint16_t>(text.size()));
    Put8(out_, flags);
    while (!text.empty()) {
      std::size_t count = std::min(text.size(), room() / unit);
      // A surrogate pair stays in one record: readers decode each part on its own.
      if (count > 0 && count < text.size() && IsHighSurrogate(text[count - 1])) --count;
      if (count == 0) {
        // Characters going on in a CONTINUE record are preceded by the option flags again.
        Begin(kContinueId);
        Put8(out_, flags);
        continue;
      }
      PutCharacters(out_, text.substr(0, count), compressed);
      text.remove_prefix(count);
    }
    return place;
  }

 private:
  Stream& out_;
  std::size_t record_start_ = 0;
};

}  // namespace

void AppendBof(Stream& out, SubstreamType kind) {
  Header(out, kBofId, 16);
  Put16(out, kBiff8Version);
  Put16(out, static_cast<std::uint16_t>(kind));
  Put16(out, kBuildId);
  Put16(out, kBuildYear);
  Put32(out, 0);
  Put32(out, kLowestBiffVersion);
}

void AppendEof(Stream& out) { Header(out, kEofId, 0); }

void AppendCodePage(Stream& out) {
  Header(out, kCodePageId, 2);
  // Strings are stored as UTF-16; CODEPAGE says so.
  Put16(out, kUtf16CodePage);
}

void AppendFilePass(Stream& out, std::uint16_t key, std::uint16_t verifier) {
  constexpr std::uint16_t kXorObfuscation = 0;
  Header(out, kFilePassId, 6);
  Put16(out, kXorObfuscation);
  Put16(out, key);
  Put16(out, verifier);
}

void AppendWindow1(Stream& out) {
  Header(out, kWindow1Id, 18);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, kWindowWidth);
  Put16(out, kWindowHeight);
  Put16(out, kWindowFlags);
  Put16(out, 0);  // active sheet
  Put16(out, 0);  // first visible tab
  Put16(out, 1);  // selected sheets
  Put16(out, kTabRatio);
}

void AppendFont(Stream& out) {
  Header(out, kFontId, static_cast<std::uint16_t>(16 + kFontName.size()));
  Put16(out, kFontHeight);
  Put16(out, 0);
  Put16(out, kAutomaticColour);
  Put16(out, kNormalWeight);
  Put16(out, 0);  // no super- or subscript
  Put8(out, 0);   // no underline
  Put8(out, 0);   // font family not known
  Put8(out, 0);   // ANSI character set
  Put8(out, 0);
  Put8(out, static_cast<std::uint8_t>(kFontName.size()));
  Put8(out, 0);
  PutCharacters(out, kFontName, true);
}

void AppendXf(Stream& out, std::uint16_t font, std::uint16_t format, bool style_xf, std::uint8_t unused_attributes) {
  Header(out, kXfId, 20);
  Put16(out, font);
  Put16(out, format);
  Put16(out, style_xf ? kStyleXfFlags : kCellXfFlags);
  Put8(out, kAlignBottom);
  Put8(out, 0);  // no rotation
  Put8(out, 0);  // no indent, no shrink-to-fit
  Put8(out, unused_attributes);
  Put32(out, 0);  // no borders
  Put32(out, 0);
  Put16(out, kWindowPatternColours);
}

void AppendBuiltInStyle(Stream& out, std::uint16_t xf, std::uint8_t built_in_style) {
  Header(out, kStyleId, 4);
  Put16(out, static_cast<std::uint16_t>(kBuiltInStyleFlag | xf));
  Put8(out, built_in_style);
  Put8(out, kNoOutlineLevel);
}

std::size_t AppendBoundSheet(Stream& out, std::u16string_view name) {
  const bool compressed = FitsInOneByte(name);
  // The name's length and option flags, a byte each, come before its characters.
  constexpr std::size_t kNameHeader = 2;
  Header(out, kBoundSheetId,
         static_cast<std::uint16_t>(kBoundSheetNameAt + kNameHeader + name.size() * (compressed ? 1 : 2)));
  const std::size_t position_at = out.size();
  Put32(out, 0);
  Put8(out, kBoundSheetVisible);
  Put8(out, kBoundSheetWorksheet);
  Put8(out, static_cast<std::uint8_t>(name.size()));
  Put8(out, compressed ? 0 : kHighByteFlag);
  PutCharacters(out, name, compressed);
  return position_at;
}

void PatchBoundSheetPosition(Stream& out, std::size_t at, std::uint32_t stream_position) {
  Set16(out, at, static_cast<std::uint16_t>(stream_position));
  Set16(out, at + 2, static_cast<std::uint16_t>(stream_position >> 16));
}

std::vector<SstPlace> AppendSst(Stream& out, std::span<const std::u16string> strings, std::uint32_t total) {
  std::vector<SstPlace> places;
  places.reserve(strings.size());
  SstBuilder builder(out);
  Put32(out, total);
  Put32(out, static_cast<std::uint32_t>(strings.size()));
  for (const std::u16string& text : strings) places.push_back(builder.Add(text));
  builder.Finish();
  return places;
}

void AppendExtSst(Stream& out, std::span<const SstPlace> places) {
  const std::size_t per_bucket = std::max(kMinStringsPerBucket, places.size() / kMaxBuckets + 1);
  const std::size_t buckets = (places.size() + per_bucket - 1) / per_bucket;
  Header(out, kExtSstId, static_cast<std::uint16_t>(2 + 8 * buckets));
  Put16(out, static_cast<std::uint16_t>(per_bucket));
  for (std::size_t i = 0; i < places.size(); i += per_bucket) {
    Put32(out, places[i].stream_position);
    Put16(out, places[i].record_offset);
    Put16(out, 0);
  }
}

void AppendDimensions(Stream& out, std::uint32_t first_row, std::uint32_t row_end, std::uint16_t first_column,
                      std::uint16_t column_end) {
  Header(out, kDimensionsId, 14);
  Put32(out, first_row);
  Put32(out, row_end);
  Put16(out, first_column);
  Put16(out, column_end);
  Put16(out, 0);
}

void AppendWindow2(Stream& out, bool selected) {
  // Grid lines, headers, zeros, outline symbols, automatic grid colour; the selected sheet is
  // also the one shown.
  constexpr std::uint16_t kShownFlags = 0x00B6;
  constexpr std::uint16_t kSelectedFlags = 0x0600;
  constexpr std::uint16_t kDefaultGridColour = 0x40;
  Header(out, kWindow2Id, 18);
  Put16(out, selected ? kShownFlags | kSelectedFlags : kShownFlags);
  Put16(out, 0);  // top row shown
  Put16(out, 0);  // left column shown
  Put16(out, kDefaultGridColour);
  Put16(out, 0);
  Put16(out, 0);  // page break preview zoom: default
  Put16(out, 0);  // normal view zoom: default
  Put32(out, 0);
}

void AppendNumber(Stream& out, std::uint16_t row, std::uint16_t column, double value) {
  Header(out, kNumberId, 14);
  Put16(out, row);
  Put16(out, column);
  Put16(out, kDefaultCellXf);
  PutDouble(out, value);
}

void AppendLabelSst(Stream& out, std::uint16_t row, std::uint16_t column, std::uint32_t string_index) {
  Header(out, kLabelSstId, 10);
  Put16(out, row);
  Put16(out, column);
  Put16(out, kDefaultCellXf);
  Put32(out, string_index);
}

void AppendStandardGlobals(Stream& out) {
  AppendCodePage(out);
  AppendWindow1(out);
  for (int i = 0; i < kFontCount; ++i) AppendFont(out);
  for (const XfRow& xf : kStandardXfs) AppendXf(out, xf.font, xf.format, xf.style, xf.unused_attributes);
  for (const StyleRow& style : kStandardStyles) AppendBuiltInStyle(out, style.xf, style.style);
}

}  // namespace parvane::biff
