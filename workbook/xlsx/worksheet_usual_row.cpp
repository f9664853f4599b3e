// SPDX-License-Identifier: MIT
#include "workbook/xlsx/worksheet_usual_row.h"

#include <cstring>
#include <string_view>

#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/worksheet_fast_path.h"
#include "workbook/xlsx/xml_bytes.h"

namespace parvane::detail {
namespace {

// The row's cells from q on and its end tag; one loop for each way of reading a usual cell, chosen
// once a row rather than tested at every cell.
template <bool kBytesMetFirst>
const char* ReadUsualCells(const char* q, const char* stop, RowBuilder& builder) {
  // The end tag as nearly every row has it, told at once; any other goes to ReadFastEndTag.
  constexpr std::string_view kRowEnd = "</row>";
  for (;;) {
    SpaceRuns& runs = builder.space_runs();
    q = SkipSpaceAsBefore(q, stop, runs.before_cell, runs.before_row_end);
    if (const char* end = builder.read_usual_cell<kBytesMetFirst>(q, stop)) {
      q = end;
      continue;
    }
    if (stop - q >= static_cast<std::ptrdiff_t>(kRowEnd.size()) &&
        std::memcmp(q, kRowEnd.data(), kRowEnd.size()) == 0) {
      return q + kRowEnd.size();
    }
    const std::string_view view(q, static_cast<std::size_t>(stop - q));
    FastCell cell;
    const Fast result = ReadFastCell(view, cell);
    if (result == Fast::NeedMore) return nullptr;
    if (result == Fast::Done) {
      CellType type = CellType::Number;
      const std::uint32_t column = builder.begin_cell(cell.tag.r, cell.tag.t, type);
      if (cell.value && column < builder.limit()) builder.store(column, type, *cell.value);
      q += cell.bytes;
      continue;
    }
    std::size_t end_bytes = 0;
    if (ReadFastEndTag(view, "row", end_bytes) != Fast::Done) return nullptr;
    return q + end_bytes;
  }
}

}  // namespace

const char* ReadUsualRow(const char* p, const char* stop, RowBuilder& builder) {
  std::uint32_t usual_number = 0;
  std::string_view usual_digits;
  const char* q = ReadUsualRowStart(p, stop, usual_number, usual_digits);
  bool empty = false;
  if (q) {
    builder.start(usual_number - 1, usual_digits);
  } else {
    FastTag tag;
    std::size_t bytes = 0;
    if (ReadFastRowStart(std::string_view(p, static_cast<std::size_t>(stop - p)), tag, bytes) != Fast::Done || !tag.r) {
      return nullptr;
    }
    const auto number = ParseRowNumber(*tag.r);
    if (!number || *number == 0 || *number > kSheetRows) return nullptr;
    builder.start(static_cast<std::uint32_t>(*number - 1));
    q = p + bytes;
    empty = tag.empty;
  }
  if (empty) return q;
  return builder.bytes_met() ? ReadUsualCells<true>(q, stop, builder) : ReadUsualCells<false>(q, stop, builder);
}

}  // namespace parvane::detail
