// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_sheet_cells.h"

#include <algorithm>

namespace parvane::biff {
namespace {

// Collects cells in record order and later turns them into rows. The Add methods pack row and
// column into one number, so sorting by it gives row order, then column order. HandOut sorts and
// thins cells_ in place before it calls the handler row by row.
std::uint32_t Position(std::uint16_t row, std::uint16_t column) {
  return static_cast<std::uint32_t>(row) * SheetCells::kColumns + column;
}

}  // namespace

void SheetCells::AddNumber(std::uint16_t row, std::uint16_t column, double number) {
  Cell cell{Position(row, column), Kind::kNumber, {}};
  cell.number = number;
  cells_.push_back(cell);
}

void SheetCells::AddShared(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  Cell cell{Position(row, column), Kind::kShared, {}};
  cell.shared = index;
  cells_.push_back(cell);
}

void SheetCells::AddText(std::uint16_t row, std::uint16_t column, std::string_view text) {
  Cell cell{Position(row, column), Kind::kText, {}};
  // The offset must be taken before the append, while the buffer's size is still where this text
  // will start.
  cell.text = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
  texts_.append(text);
  cells_.push_back(cell);
}

CellView SheetCells::View(const Cell& cell, std::span<const std::string> shared_strings) const {
  switch (cell.kind) {
    case Kind::kNumber: return CellView::Number(cell.number);
    case Kind::kShared: return CellView::Text(shared_strings[cell.shared]);
    case Kind::kText: break;
  }
  return CellView::Text(std::string_view(texts_).substr(cell.text.offset, cell.text.length));
}

SheetExtent SheetCells::HandOut(std::span<const std::string> shared_strings, std::size_t column_limit,
                                const RowHandler& on_row) {
  // Stable, so that cells at equal positions keep their record order and the last one can win.
  std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.position < b.position; });
  // One cell per position, the file's last; then empty texts go, as they read like no cell at all.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // Duplicates go before the empty check: a 5 followed by an empty text at the same position
    // leaves no cell.
    if (i + 1 < cells_.size() && cells_[i + 1].position == cells_[i].position) continue;
    const CellView view = View(cells_[i], shared_strings);
    if (!view.is_number && view.text.empty()) continue;
    cells_[kept++] = cells_[i];
  }
  cells_.resize(kept);

  SheetExtent extent;
  std::vector<CellView> row(std::min(column_limit, kColumns));
  std::size_t next_row = 0;
  for (std::size_t first = 0; first < cells_.size();) {
    const std::size_t index = cells_[first].position / kColumns;
    std::size_t end = first;
    while (end < cells_.size() && cells_[end].position / kColumns == index) ++end;
    // Skipped rows are handed out empty: cells in rows 0 and 3 give empty rows 1 and 2.
    for (; next_row < index; ++next_row) on_row(RowView{next_row, {}});
    // Position 770 is row 3, column 2, so the width is 3.
    const std::size_t width = cells_[end - 1].position % kColumns + 1;
    const std::size_t shown = std::min(width, row.size());
    // The buffer is reused for each row, so old cells must be cleared, and the span given to
    // on_row holds only until the next row is filled.
    std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(shown), CellView{});
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t column = cells_[i].position % kColumns;
      if (column < shown) row[column] = View(cells_[i], shared_strings);
    }
    on_row(RowView{index, std::span<const CellView>(row.data(), shown)});
    // Takes the width before the cut, so the extent can exceed column_limit.
    extent.column_count = std::max(extent.column_count, width);
    next_row = index + 1;
    first = end;
  }
  extent.row_count = next_row;
  return extent;
}

}  // namespace parvane::biff
