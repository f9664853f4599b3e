// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/workbook.h"
#include "workbook/xls/biff_format.h"

namespace parvane::biff {

// The cells of one BIFF sheet as its records give them, in any order, handed out as rows in
// order once the sheet has been read. A position given twice holds what the later record says.
class SheetCells {
 public:
  static constexpr std::size_t kColumns = kColumnCount;
  // A sheet holds at most as many cells as it has positions; counting every record's cells, even at
  // positions given before, keeps what a sheet may make the reader keep (16 bytes a cell) to 256 MiB.
  static constexpr std::size_t kMaxCells = kRowCount * kColumnCount;

  bool full() const { return cells_.size() >= kMaxCells; }

  // Preconditions: column < kColumns, !full(); `index` is within the shared-string table.
  void AddNumber(std::uint16_t row, std::uint16_t column, double number);
  void AddShared(std::uint16_t row, std::uint16_t column, std::uint32_t index);
  void AddText(std::uint16_t row, std::uint16_t column, std::string_view text);

  // Hands out rows 0 .. the last holding a cell that is not empty, each cut at `column_limit`.
  SheetExtent HandOut(std::span<const std::string> shared_strings, std::size_t column_limit, const RowHandler& on_row);

 private:
  enum class Kind : std::uint8_t { kNumber, kShared, kText };
  struct Cell {
    std::uint32_t position;  // row * kColumns + column
    Kind kind;
    union {
      double number;
      std::uint32_t shared;
      struct {
        std::uint32_t offset;
        std::uint32_t length;
      } text;
    };
  };

  CellView View(const Cell& cell, std::span<const std::string> shared_strings) const;

  std::vector<Cell> cells_;
  std::string texts_;
};

}  // namespace parvane::biff
