// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The facts of the BIFF format that the reader, the writer and the compound file share, each
// stated once: record ids, versions, substream types, sizes, flags, limits, the workbook stream's
// names, and little-endian fields.
namespace parvane::biff {

// Record identifiers, the same in BIFF5 and BIFF8.
constexpr std::uint16_t kBofId = 0x0809;
constexpr std::uint16_t kEofId = 0x000A;
constexpr std::uint16_t kCodePageId = 0x0042;
constexpr std::uint16_t kFilePassId = 0x002F;
constexpr std::uint16_t kWindow1Id = 0x003D;
constexpr std::uint16_t kFontId = 0x0031;
constexpr std::uint16_t kXfId = 0x00E0;
constexpr std::uint16_t kStyleId = 0x0293;
constexpr std::uint16_t kBoundSheetId = 0x0085;
constexpr std::uint16_t kSstId = 0x00FC;
constexpr std::uint16_t kContinueId = 0x003C;
constexpr std::uint16_t kExtSstId = 0x00FF;
constexpr std::uint16_t kDimensionsId = 0x0200;
constexpr std::uint16_t kWindow2Id = 0x023E;
constexpr std::uint16_t kNumberId = 0x0203;
constexpr std::uint16_t kLabelSstId = 0x00FD;
constexpr std::uint16_t kLabelId = 0x0204;
constexpr std::uint16_t kRStringId = 0x00D6;
constexpr std::uint16_t kRkId = 0x027E;
constexpr std::uint16_t kMulRkId = 0x00BD;
constexpr std::uint16_t kFormulaId = 0x0006;
constexpr std::uint16_t kStringId = 0x0207;
constexpr std::uint16_t kBoolErrId = 0x0205;
constexpr std::uint16_t kBlankId = 0x0201;
constexpr std::uint16_t kMulBlankId = 0x00BE;
constexpr std::uint16_t kWsBoolId = 0x0081;
// What may lie between a FORMULA record and the STRING record holding its text.
constexpr std::uint16_t kArrayId = 0x0221;
constexpr std::uint16_t kShrFmlaId = 0x04BC;
constexpr std::uint16_t kTableId = 0x0236;
// The BOF records of the versions before BIFF5, told apart by their ids alone.
constexpr std::uint16_t kBiff2BofId = 0x0009;
constexpr std::uint16_t kBiff3BofId = 0x0209;
constexpr std::uint16_t kBiff4BofId = 0x0409;

// The record's name for errors ("SST"), or an empty view for a record the reader does not know.
std::string_view RecordName(std::uint16_t id);

// The versions read: Excel 5/95 (BIFF5, BIFF7 is the same records) and Excel 97-2003 (BIFF8), the
// one written.
enum class Version { kBiff5, kBiff8 };
// The vers field of their BOF records.
constexpr std::uint16_t kBiff5Version = 0x0500;
constexpr std::uint16_t kBiff8Version = 0x0600;

// What a BOF record starts: the substream types of its dt field.
enum class SubstreamType : std::uint16_t {
  kGlobals = 0x0005,
  kWorksheet = 0x0010,
  kChart = 0x0020,
  kMacroSheet = 0x0040,
};

// BOUNDSHEET: the sheet's BOF offset (4 bytes), its visibility (1) and its type (1), then its
// name as a text with a one-byte length.
constexpr std::size_t kBoundSheetTypeAt = 5;
constexpr std::size_t kBoundSheetNameAt = 6;
constexpr std::uint8_t kBoundSheetVisible = 0;
constexpr std::uint8_t kBoundSheetWorksheet = 0;

// Each record starts with its id and its data length, two bytes each.
constexpr std::size_t kRecordHeaderSize = 4;
// Excel refuses a record whose data is longer than this (this reader takes any length); the writer
// goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;

// A BIFF8 text's option flags: characters of two bytes (UTF-16) rather than one (their low
// byte); rich-text runs and a phonetic block after the characters.
constexpr std::uint8_t kHighByteFlag = 0x01;
constexpr std::uint8_t kPhoneticFlag = 0x04;
constexpr std::uint8_t kRichTextFlag = 0x08;
// With those flags, the count of rich-text runs and the phonetic block's size follow the flags,
// in this order; each run then takes 4 bytes after the characters.
constexpr std::size_t kRichRunCountBytes = 2;
constexpr std::size_t kPhoneticSizeBytes = 4;
constexpr std::size_t kRichRunBytes = 4;
// A shared string's or a STRING record's character count (2 bytes) and flags (1 byte), which
// never straddle a CONTINUE record.
constexpr std::size_t kStringHeaderSize = 3;

// The bytes of the rich-run count and phonetic size that follow a text's flags.
constexpr std::size_t ExtraFieldBytes(std::uint8_t flags) {
  return (flags & kRichTextFlag ? kRichRunCountBytes : 0) + (flags & kPhoneticFlag ? kPhoneticSizeBytes : 0);
}

// BIFF5 and BIFF8 address 65,536 rows of 256 columns.
constexpr std::size_t kRowCount = 65536;
constexpr std::size_t kColumnCount = 256;
// Excel refuses a cell text longer than this many UTF-16 code units.
constexpr std::size_t kMaxTextLength = 32767;
// A sheet name is at most 31 characters in Excel.
constexpr std::size_t kMaxSheetNameLength = 31;
// The CODEPAGE value for UTF-16, the only text coding of BIFF8.
constexpr std::uint16_t kUtf16CodePage = 1200;

// The workbook stream's name in a compound file: BIFF8's, then BIFF5's.
constexpr std::string_view kWorkbookStreamName = "Workbook";
constexpr std::string_view kBiff5WorkbookStreamName = "Book";
constexpr std::array<std::string_view, 2> kWorkbookStreamNames = {kWorkbookStreamName, kBiff5WorkbookStreamName};

// Little-endian fields at `at`; the caller has checked that they lie in `bytes`.
inline std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
inline std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return Le16(bytes, at) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}
inline double LeDouble(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::bit_cast<double>(Le32(bytes, at) | static_cast<std::uint64_t>(Le32(bytes, at + 4)) << 32);
}

}  // namespace parvane::biff
