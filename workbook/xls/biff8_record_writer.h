// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xls/biff_format.h"

// The BIFF8 writer's encoder: each function appends one record of a workbook stream, as this
// program writes it.
namespace parvane::biff {

using Stream = std::vector<std::uint8_t>;

// Every written cell uses the default cell XF, which follows the 15 style XFs.
constexpr std::uint16_t kDefaultCellXf = 15;

// Where a string of the shared string table begins: in the stream, and inside its record
// counting the record header, as EXTSST wants them.
struct SstPlace {
  std::uint32_t stream_position = 0;
  std::uint16_t record_offset = 0;
};

// Each function appends one record (SST: with its CONTINUE records) to `out`.
void AppendBof(Stream& out, SubstreamType kind);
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

}  // namespace parvane::biff
