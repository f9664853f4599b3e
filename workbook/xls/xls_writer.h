// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "workbook/cell_value.h"
#include "workbook/xls/biff_format.h"

namespace parvane {

// An Excel 97-2003 (BIFF8) workbook built in memory: named worksheets of text and number cells,
// every cell in the default style. Nothing touches the disk until Save.
class XlsWriter {
 public:
  // The rows and columns of a sheet.
  static constexpr std::size_t kRows = biff::kRowCount;
  static constexpr std::size_t kColumns = biff::kColumnCount;

  // Adds a worksheet and returns its index. Throws std::invalid_argument for a name Excel refuses
  // (empty, longer than 31 characters, or holding one of : \ / ? * [ ]).
  std::size_t AddSheet(std::string name);

  // Sets a cell; a later call for the same place replaces the earlier value. Rows 0..65535 and
  // columns 0..255 (the BIFF8 limits); outside them throws std::out_of_range.
  void Write(std::size_t sheet, std::uint32_t row, std::uint16_t column, const CellValue& value);

  // Writes the workbook to `path` atomically (SaveAtomically): a failed save leaves any earlier
  // file as it was, and a replaced file's permission bits are kept. Throws FileError (Kind::Write).
  void Save(const std::filesystem::path& path) const;

  // The workbook's bytes as they would be saved.
  std::vector<std::uint8_t> Bytes() const;

 private:
  struct Sheet {
    std::string name;
    std::map<std::pair<std::uint32_t, std::uint16_t>, CellValue> cells;
  };
  struct StringTable;

  // The BIFF8 records of the "Workbook" stream; throws std::length_error past 4 GiB.
  std::vector<std::uint8_t> WorkbookStream() const;
  // Its steps: the shared strings, the globals (returning where each BOUNDSHEET's stream position
  // is to be patched), one sheet's substream.
  StringTable CollectStrings() const;
  std::vector<std::size_t> AppendGlobals(std::vector<std::uint8_t>& out, const StringTable& table) const;
  static void AppendSheet(std::vector<std::uint8_t>& out, const Sheet& sheet, const StringTable& table, bool selected);

  std::vector<Sheet> sheets_;
};

}  // namespace parvane
