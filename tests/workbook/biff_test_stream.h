// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::testing {

// Little-endian record data, built field by field.
class RecordBytes {
 public:
  RecordBytes& u8(std::uint8_t v);
  RecordBytes& u16(std::uint16_t v);
  RecordBytes& u32(std::uint32_t v);
  RecordBytes& f64(double v);
  RecordBytes& raw(std::string_view bytes);
  RecordBytes& utf16(std::u16string_view units);
  // A BIFF8 text: its character count (one or two bytes), flag byte, one byte per character.
  RecordBytes& text8(std::string_view latin1, std::size_t count_bytes = 2);
  // The same with UTF-16 characters.
  RecordBytes& text16(std::u16string_view units, std::size_t count_bytes = 2);
  // A text's character count in one or two bytes.
  RecordBytes& count(std::size_t characters, std::size_t count_bytes);

  std::vector<std::uint8_t> data;
};

// A cell record's start: row, column and XF index 15.
RecordBytes Cell(std::uint16_t row, std::uint16_t column);

struct BiffRecord {
  std::uint16_t id;
  RecordBytes bytes;
};

// A sheet's substream, written between its BOF and EOF; its BOUNDSHEET gives `name` (BIFF8:
// one byte per character; BIFF5: the bytes as they are) and `type`.
struct BiffSheet {
  std::string name;
  std::uint8_t type = 0;
  std::uint16_t bof_type = 0x0010;
  std::vector<BiffRecord> records;
};

enum class BiffVersion { kBiff5, kBiff8 };

// A workbook stream: the globals' BOF, `globals`, one BOUNDSHEET per sheet and EOF, then each
// sheet's BOF, records and EOF.
std::vector<std::uint8_t> BiffStream(BiffVersion version, const std::vector<BiffRecord>& globals,
                                     const std::vector<BiffSheet>& sheets);
// The same stream in a compound file, named Workbook (BIFF8) or Book (BIFF5).
std::vector<std::uint8_t> BiffFile(BiffVersion version, const std::vector<BiffRecord>& globals,
                                   const std::vector<BiffSheet>& sheets);

}  // namespace parvane::testing
