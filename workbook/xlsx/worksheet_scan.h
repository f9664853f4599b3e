// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "workbook/workbook.h"
#include "workbook/xlsx/byte_source.h"
#include "workbook/xlsx/date_system.h"
#include "workbook/xlsx/shared_strings.h"

namespace parvane {

// How a scan spreads over threads: `workers` read the rows of blocks of `block_bytes` ahead of
// the scan (none, or a part no longer than one block: the scan reads alone), each block with
// `overlap_bytes` of the next so that rows crossing its end are read too. `in_place`: the blocks
// are the stretches a source that lends lends, rather than copies of them.
struct ScanThreads {
  std::size_t workers;
  std::size_t block_bytes;
  std::size_t overlap_bytes;
  bool in_place = true;
};

// Workers for a process that may run on `processors` processors.
ScanThreads ScanThreadsFor(std::size_t processors);
// ScanThreadsFor the processors this process may use.
ScanThreads DefaultScanThreads();

// Streams the rows of one worksheet part to `on_row` as Workbook::scan_sheet describes, with
// the table of shared strings read before and the workbook's date system. Throws FileError(file, part or "part, cell
// B7", ...). Whatever `threads` says, `on_row` runs on the calling thread and sees the same rows, then the same error,
// as a scan alone.
SheetExtent ScanWorksheet(ByteSource& source, const SharedStrings& strings, DateSystem dates, std::size_t column_limit,
                          const RowHandler& on_row, const std::filesystem::path& file, const std::string& part,
                          const ScanThreads& threads = DefaultScanThreads());

// The same over bytes already unpacked (fuzz targets, tests), in the 1900 date system; errors
// name the part "xl/worksheets/sheet1.xml".
SheetExtent ScanWorksheetXml(std::string_view xml, const SharedStrings& strings, std::size_t column_limit,
                             const RowHandler& on_row, const ScanThreads& threads = DefaultScanThreads());

}  // namespace parvane
