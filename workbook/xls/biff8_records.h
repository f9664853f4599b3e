// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::biff8 {

using Stream = std::vector<std::uint8_t>;

// Record identifiers of the BIFF8 records this program writes.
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

// Readers refuse a record whose data is longer than this; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
// Each record starts with its id and its data length, two bytes each.
constexpr std::size_t kRecordHeaderSize = 4;
// Excel refuses a cell text longer than this many UTF-16 code units.
constexpr std::size_t kMaxTextLength = 32767;
// A sheet name is at most 31 characters in Excel.
constexpr std::size_t kMaxSheetNameLength = 31;
// The CODEPAGE value for UTF-16, the only text coding of BIFF8.
constexpr std::uint16_t kUtf16CodePage = 1200;
// Every written cell uses the default cell XF, which follows the 15 style XFs.
constexpr std::uint16_t kDefaultCellXf = 15;

enum class Substream : std::uint16_t {
  kGlobals = 0x0005,
  kWorksheet = 0x0010,
};

// Where a string of the shared string table begins: in the stream, and inside its record
// counting the record header, as EXTSST wants them.
struct SstPlace {
  std::uint32_t stream_position = 0;
  std::uint16_t record_offset = 0;
};

// Each function appends one record (SST: with its CONTINUE records) to `out`.
void AppendBof(Stream& out, Substream kind);
void AppendEof(Stream& out);
void AppendCodePage(Stream& out);
// XOR obfuscation header: marks the workbook as password-protected.
void AppendFilePass(Stream& out, std::uint16_t key, std::uint16_t verifier);
void AppendWindow1(Stream& out);
void AppendFont(Stream& out);
void AppendXf(Stream& out, std::uint16_t font, std::uint16_t format, bool style_xf, std::uint8_t unused_attributes);
void AppendBuiltInStyle(Stream& out, std::uint16_t xf, std::uint8_t built_in_style);
// Returns where the sheet's stream position lies in `out`, to be patched once known.
std::size_t AppendBoundSheet(Stream& out, std::u16string_view name);
void PatchBoundSheetPosition(Stream& out, std::size_t at, std::uint32_t stream_position);
// `total` counts the cells that refer to the table. Strings are at most kMaxTextLength long.
std::vector<SstPlace> AppendSst(Stream& out, std::span<const std::u16string> strings, std::uint32_t total);
void AppendExtSst(Stream& out, std::span<const SstPlace> places);
// Rows and columns as "first used" and "last used + 1"; all zero for an empty sheet.
void AppendDimensions(Stream& out, std::uint32_t first_row, std::uint32_t row_end, std::uint16_t first_column,
                      std::uint16_t column_end);
void AppendWindow2(Stream& out, bool selected);
void AppendNumber(Stream& out, std::uint16_t row, std::uint16_t column, double value);
void AppendLabelSst(Stream& out, std::uint16_t row, std::uint16_t column, std::uint32_t string_index);

// What every workbook of this program holds between the globals' BOF (and FILEPASS, if any) and
// the BOUNDSHEET records: CODEPAGE, WINDOW1, FONT, XF and STYLE records.
void AppendStandardGlobals(Stream& out);

}  // namespace parvane::biff8
