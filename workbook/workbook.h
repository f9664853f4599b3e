// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workbook/cell_value.h"

namespace parvane {

// Known once a scan has ended: the last row index + 1, and the width of the widest row
// (its last cell's column + 1), whatever column limit the caller gave.
struct SheetExtent {
  std::size_t row_count = 0;
  std::size_t column_count = 0;
};

using RowHandler = std::function<void(const RowView&)>;

// A workbook opened for reading. It holds its file until destroyed, so a reader that goes out of
// scope releases the file on success and on failure alike.
class Workbook {
 public:
  virtual ~Workbook() = default;

  virtual const std::filesystem::path& path() const = 0;

  // Worksheet names in workbook order; index 0 is the first sheet.
  virtual std::vector<std::string> sheet_names() const = 0;

  // Streams the sheet's rows in sheet order, each row index from 0 to the last exactly once
  // (rows the file leaves out come as rows without cells). A row holds the cells of columns
  // 0 .. min(its width, column_limit) - 1; cells the file leaves out read as empty text.
  // Nothing read counts until the part has been read to its end: a failure throws FileError,
  // possibly after rows were handed out, and the caller must then discard what it collected.
  virtual SheetExtent scan_sheet(std::size_t sheet, std::size_t column_limit, const RowHandler& on_row) = 0;
};

// Opens a workbook recognised by its content, not its name: a zip package is read as Office Open
// XML (.xlsx), a compound file as BIFF (.xls). Anything else throws FileError ("not a workbook").
std::unique_ptr<Workbook> OpenWorkbook(const std::filesystem::path& path);

// Index of the named worksheet; throws FileError when the workbook has none of that name.
std::size_t SheetIndex(const Workbook& workbook, const std::string& name);

}  // namespace parvane
