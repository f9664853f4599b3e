// SPDX-License-Identifier: MIT
// Fuzzer-chosen report records through the BIFF8 writer and back through the .xls reader as a
// table: every value must come back as written (NaN as NaN), texts as texts, numbers as numbers.
#include <cmath>
#include <cstdio>

#include "fuzz/fuzz_target.h"
#include "workbook/memory_file.h"
#include "fuzz/report_records.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/table.h"
#include "workbook/xls_writer.h"

namespace {

using parvane::CellValue;

bool SameValue(const CellValue& written, const CellValue& read) {
  if (written.is_number() && read.is_number() && std::isnan(written.number())) return std::isnan(read.number());
  return written == read;
}

bool IsEmpty(const parvane::fuzz::Record& record) {
  for (const CellValue& cell : record) {
    if (cell.is_number() || !cell.text().empty()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using parvane::fuzz::Broken;
  using parvane::fuzz::kReportHeaders;
  const auto records = parvane::fuzz::DecodeRecords({data, size});

  parvane::XlsWriter writer;
  const std::size_t sheet = writer.AddSheet("Data");
  for (std::uint16_t column = 0; column < kReportHeaders.size(); ++column) {
    writer.Write(sheet, 0, column, CellValue(kReportHeaders[column]));
  }
  for (std::size_t row = 0; row < records.size(); ++row) {
    for (std::uint16_t column = 0; column < kReportHeaders.size(); ++column) {
      writer.Write(sheet, static_cast<std::uint32_t>(row + 1), column, records[row][column]);
    }
  }
  const parvane::MemoryFile file(writer.Bytes());
  try {
    const parvane::Table table = parvane::Table::Read(file.path(), "Data");
    if (table.row_count() > records.size()) Broken("the table has more rows than were written");
    for (std::size_t row = table.row_count(); row < records.size(); ++row) {
      if (!IsEmpty(records[row])) Broken("a written row did not come back");
    }
    for (std::size_t column = 0; column < kReportHeaders.size(); ++column) {
      const auto& read = table.column(kReportHeaders[column]);
      for (std::size_t row = 0; row < table.row_count(); ++row) {
        if (!SameValue(records[row][column], read[row])) {
          std::fprintf(stderr, "row %zu, column %s\n", row + 1, kReportHeaders[column].c_str());
          Broken("a value came back different from what was written");
        }
      }
    }
  } catch (const parvane::FileError& error) {
    std::fprintf(stderr, "%s: %s\n", error.place().c_str(), error.problem().c_str());
    Broken("a workbook the writer made does not read back");
  }
  return 0;
}
