// SPDX-License-Identifier: MIT
#include "tests/workbook/biff_test_stream.h"

#include <bit>

#include "workbook/xls/biff_format.h"
#include "workbook/xls/compound_file.h"

namespace parvane::testing {
namespace {

// Assembles BIFF workbook streams byte by byte, so that tests can feed a reader records of their
// own making. RecordBytes collects a record's data through chained calls, the wider fields resting
// on the narrower ones, low half first. Append puts the id and length in front, BiffStream lines
// up globals and sheets, and BiffFile wraps the result in a compound file. The length field has 16
// bits, so a record's data may not exceed 65535 bytes.
void Append(std::vector<std::uint8_t>& out, std::uint16_t id, const std::vector<std::uint8_t>& data) {
  RecordBytes header;
  header.u16(id).u16(static_cast<std::uint16_t>(data.size()));
  out.insert(out.end(), header.data.begin(), header.data.end());
  out.insert(out.end(), data.begin(), data.end());
}

// The data comes to 8 bytes for BIFF5 and 16 for BIFF8, which adds two 32-bit fields.
RecordBytes Bof(BiffVersion version, std::uint16_t type) {
  RecordBytes bof;
  bof.u16(version == BiffVersion::kBiff8 ? 0x0600 : 0x0500).u16(type).u16(0).u16(0);
  if (version == BiffVersion::kBiff8) bof.u32(0).u32(0x0600);
  return bof;
}

}  // namespace

RecordBytes& RecordBytes::u8(std::uint8_t v) {
  data.push_back(v);
  return *this;
}
// 0x1234 is appended as 34 12.
RecordBytes& RecordBytes::u16(std::uint16_t v) {
  return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
}
RecordBytes& RecordBytes::u32(std::uint32_t v) {
  return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
}
RecordBytes& RecordBytes::f64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
}
RecordBytes& RecordBytes::raw(std::string_view bytes) {
  for (const char c : bytes) u8(static_cast<std::uint8_t>(c));
  return *this;
}
RecordBytes& RecordBytes::utf16(std::u16string_view units) {
  for (const char16_t unit : units) u16(unit);
  return *this;
}
// Any count_bytes other than 1 gives a two-byte count.
RecordBytes& RecordBytes::count(std::size_t characters, std::size_t count_bytes) {
  if (count_bytes == 1) return u8(static_cast<std::uint8_t>(characters));
  return u16(static_cast<std::uint16_t>(characters));
}
RecordBytes& RecordBytes::text8(std::string_view latin1, std::size_t count_bytes) {
  return count(latin1.size(), count_bytes).u8(0).raw(latin1);
}
// The count is of UTF-16 units, not bytes, so a surrogate pair counts as two. The flag byte 1
// marks two-byte characters, where text8 writes 0.
RecordBytes& RecordBytes::text16(std::u16string_view units, std::size_t count_bytes) {
  return count(units.size(), count_bytes).u8(1).utf16(units);
}

RecordBytes Cell(std::uint16_t row, std::uint16_t column) {
  RecordBytes cell;
  cell.u16(row).u16(column).u16(15);
  return cell;
}

std::vector<std::uint8_t> BiffStream(BiffVersion version, const std::vector<BiffRecord>& globals,
                                     const std::vector<BiffSheet>& sheets) {
  std::vector<std::uint8_t> out;
  Append(out, biff::kBofId, Bof(version, 0x0005).data);
  for (const BiffRecord& record : globals) Append(out, record.id, record.bytes.data);
  std::vector<std::size_t> positions;
  for (const BiffSheet& sheet : sheets) {
    RecordBytes bound;
    // The first four bytes hold the sheet's stream offset, unknown until the globals are complete,
    // so zero stands in for now.
    bound.u32(0).u8(0).u8(sheet.type);
    if (version == BiffVersion::kBiff8) {
      bound.text8(sheet.name, 1);
    } else {
      bound.u8(static_cast<std::uint8_t>(sheet.name.size())).raw(sheet.name);
    }
    // Skips the 4-byte record header to reach that offset field. An index is kept rather than a
    // pointer because out may reallocate as it grows.
    positions.push_back(out.size() + 4);
    Append(out, biff::kBoundSheetId, bound.data);
  }
  Append(out, biff::kEofId, {});
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const auto at = static_cast<std::uint32_t>(out.size());
    // Fills in the offset of the sheet's BOF, low byte first: 0x01A2 becomes A2 01 00 00.
    for (int b = 0; b < 4; ++b) out[positions[i] + b] = static_cast<std::uint8_t>(at >> (8 * b));
    Append(out, biff::kBofId, Bof(version, sheets[i].bof_type).data);
    for (const BiffRecord& record : sheets[i].records) Append(out, record.id, record.bytes.data);
    Append(out, biff::kEofId, {});
  }
  return out;
}

std::vector<std::uint8_t> BiffFile(BiffVersion version, const std::vector<BiffRecord>& globals,
                                   const std::vector<BiffSheet>& sheets) {
  return CompoundFileBytes(version == BiffVersion::kBiff8 ? "Workbook" : "Book", BiffStream(version, globals, sheets));
}

}  // namespace parvane::testing
