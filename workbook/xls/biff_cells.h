// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "workbook/xls/biff_record_stream.h"
#include "workbook/xls/biff_sheet_cells.h"
#include "workbook/xls/biff_text.h"

namespace parvane::biff {

// The number an RK value stands for: 30 bits of an integer or of a double's high bits, perhaps
// divided by 100.
double RkNumber(std::uint32_t rk);

// The cell records of a sheet's substream into its cells. Booleans read as the numbers 1 and 0
// and errors as their texts ("#DIV/0!"), as the xlsx reader reads them; BLANK and MULBLANK, and
// every record that holds no cell, add nothing.
class CellRecordReader {
 public:
  CellRecordReader(const std::filesystem::path& file, const TextCoding& coding, std::size_t shared_strings,
                   SheetCells& cells)
      : file_(file), coding_(coding), shared_strings_(shared_strings), cells_(cells) {}

  // Reads one record; a FORMULA whose result is a text takes the STRING record after it (and
  // that record's CONTINUE records) from `cursor`. Throws FileError naming the record.
  void Read(const Record& record, RecordCursor& cursor);

 private:
  void ReadNumber(const Record& record);
  void ReadRk(const Record& record);
  void ReadMulRk(const Record& record);
  void ReadLabelSst(const Record& record);
  void ReadLabel(const Record& record);
  void ReadBoolErr(const Record& record);
  void ReadFormula(const Record& record, RecordCursor& cursor);
  std::string ReadStringRecord(const Record& formula, RecordCursor& cursor);

  struct CellPosition {
    std::uint16_t row;
    std::uint16_t column;
  };
  // The row and column a cell record starts with, checked.
  CellPosition ReadPosition(const Record& record) const;
  // Throws unless the column lies in the sheet and the sheet has room for another cell.
  void CheckRoom(const Record& record, std::size_t column) const;
  void AddBoolOrError(const Record& record, std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error);

  const std::filesystem::path& file_;
  TextCoding coding_;
  std::size_t shared_strings_;
  SheetCells& cells_;
};

}  // namespace parvane::biff
