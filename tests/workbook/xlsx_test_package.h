// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.h"
#include "workbook/workbook.h"
#include "workbook/xlsx/byte_source.h"

namespace parvane::testing {

// A source that hands out one byte per read, so every token and cell straddles a refill.
class OneByteSource final : public ByteSource {
 public:
  explicit OneByteSource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* out, std::size_t capacity) override {
    if (rest_.empty() || capacity == 0) return 0;
    out[0] = rest_.front();
    rest_.remove_prefix(1);
    return 1;
  }

 private:
  std::string_view rest_;
};

// One member of a zip made in a test.
struct ZipEntry {
  std::string name;
  std::string content;
  bool stored = false;  // otherwise deflated
};

// The zip's bytes, made with libzip.
std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries);

// How a member's headers are laid out when a zip is written again by hand.
struct MemberLayout {
  std::string name{};
  bool zip64 = false;            // the sizes in zip64 extra fields, their 32-bit fields all ones
  bool data_descriptor = false;  // the local header without CRC and sizes; a descriptor after the data holds them
  std::optional<std::uint64_t> declared_size{};        // the unpacked size every header claims, when not the true one
  std::optional<std::size_t> kept_compressed_bytes{};  // the member's packed data cut to this many bytes
};

// The same members (names, packing, data and CRCs) written again with the layouts given; members
// without one are written plainly.
std::vector<std::uint8_t> Relaid(const std::vector<std::uint8_t>& zip, const std::vector<MemberLayout>& layouts);

// The XML of a worksheet whose <sheetData> holds `rows` (already XML).
std::string SheetXml(std::string_view rows);
// The XML of a shared-strings table of these items (each already XML inside <si>).
std::string SharedStringsXml(const std::vector<std::string>& items);

// A minimal package as spreadsheet programs save it: content types, _rels/.rels,
// xl/workbook.xml with one sheet "Sheet1", its rels, xl/worksheets/sheet1.xml and, when
// `shared_strings` is not empty, xl/sharedStrings.xml.
std::vector<ZipEntry> StandardPackage(std::string sheet_xml, std::string shared_strings = "");

// Replaces the content of the named member (which must exist).
void SetMember(std::vector<ZipEntry>& entries, std::string_view name, std::string content);
void RemoveMember(std::vector<ZipEntry>& entries, std::string_view name);

// Every row of the sheet as values, each row padded to `width` cells; checks the rows come
// with indexes 0, 1, 2, ... and returns the extent through `extent` when given.
std::vector<std::vector<CellValue>> ReadRows(Workbook& workbook, std::size_t sheet, std::size_t column_limit,
                                             std::size_t width, SheetExtent* extent = nullptr);

}  // namespace parvane::testing
