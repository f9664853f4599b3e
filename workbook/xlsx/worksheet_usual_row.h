// SPDX-License-Identifier: MIT
#pragma once

#include "workbook/xlsx/worksheet_row_builder.h"

namespace parvane::detail {

// Whether the scan reading alone reads the rows of the common shape whole, as the workers do, or
// token by token (the fuzz target compares the two). A plain variable, read once per row: set
// only while no scan runs.
inline bool usual_rows_read_whole = true;
inline void SetUsualRowsReadWhole(bool on) { usual_rows_read_whole = on; }

// Reads the row whose '<' is at p whole, the quick way: a row of the common shape, its start tag
// and every cell read by the fast path, with white space only between its elements. Returns the
// end of its end tag, the row's cells in `builder`; nullptr when the row takes any other shape,
// is cut off by `stop`, or has a row number out of range, and then the tokenizer reads it again
// and names any problem. The builder's checks of a cell may throw a FileError for it. The
// workers reading ahead and the scan reading alone both read their rows this way.
const char* ReadUsualRow(const char* p, const char* stop, RowBuilder& builder);

}  // namespace parvane::detail
