// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.h"

namespace parvane {

// One sheet read as a table: the first row names the columns, every later row is a row of data.
class Table {
 public:
  // Reads the named sheet of the workbook at `path`; throws FileError.
  static Table Read(const std::filesystem::path& path, const std::string& sheet_name);

  Table(std::filesystem::path source, std::vector<std::string> column_names,
        std::vector<std::vector<CellValue>> columns);

  // The workbook the table was read from, for naming it in errors about its content.
  const std::filesystem::path& source() const { return source_; }
  const std::vector<std::string>& column_names() const { return column_names_; }
  std::size_t row_count() const;
  // The column under this header, in row order; throws FileError when no header has that text.
  const std::vector<CellValue>& column(std::string_view name) const;

 private:
  std::filesystem::path source_;
  std::vector<std::string> column_names_;
  std::vector<std::vector<CellValue>> columns_;
};

}  // namespace parvane
