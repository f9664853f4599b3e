// SPDX-License-Identifier: MIT
// Fuzzer-chosen report records through the BIFF8 writer and back through the .xls reader, from
// memory: the header row as written, then every value as written (NaN as NaN), texts as texts,
// numbers as numbers.
#include <cmath>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/report_records.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xls/xls_reader.h"
#include "workbook/xls/xls_writer.h"

namespace {

using parvane::CellValue;

// Writes decoded records into a one-sheet workbook in memory, reads it back and compares the two
// cell by cell. Sheet row 0 holds the headers, so record n belongs in sheet row n + 1 throughout.
// SameValue and IsEmpty define the two allowances made: NaN matches NaN, and trailing records
// without content may be missing. Any other difference ends in Broken.
bool SameValue(const CellValue& written, const CellValue& read) {
  // NaN is unequal even to itself, so plain equality would report each NaN that came back intact.
  if (written.is_number() && read.is_number() && std::isnan(written.number())) return std::isnan(read.number());
  return written == read;
}

// A number counts as content even when it is 0; only a record whose nine or so cells are all empty
// texts is empty.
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
  const std::vector<std::uint8_t> bytes = writer.Bytes();
  try {
    const auto workbook = parvane::OpenXlsWorkbook(bytes, "report.xls");
    if (workbook->sheet_names() != std::vector<std::string>{"Data"}) Broken("the sheet names differ");
    std::vector<std::vector<CellValue>> rows;
    // The cells are copied into values so that they can be compared once the scan is over. Their
    // position in rows stands for the sheet row.
    workbook->scan_sheet(0, kReportHeaders.size(), [&](const parvane::RowView& row) {
      std::vector<CellValue> cells;
      for (std::size_t column = 0; column < kReportHeaders.size(); ++column)
        cells.push_back(row.cell(column).to_value());
      rows.push_back(std::move(cells));
    });
    // This must precede the uses of rows[0] and rows.size() - 1, which would wrap around for an
    // empty list.
    if (rows.empty()) Broken("the header row did not come back");
    for (std::size_t column = 0; column < kReportHeaders.size(); ++column) {
      if (rows[0][column] != CellValue(kReportHeaders[column])) Broken("a header came back different");
    }
    if (rows.size() - 1 > records.size()) Broken("the sheet has more rows than were written");
    // The first record without a row has the index rows.size() - 1. With 5 records and 4 rows
    // read, header included, records 3 and 4 must be empty.
    for (std::size_t row = rows.size() - 1; row < records.size(); ++row) {
      if (!IsEmpty(records[row])) Broken("a written row did not come back");
    }
    // The check on too many rows above keeps records[row] within bounds here.
    for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
      for (std::size_t column = 0; column < kReportHeaders.size(); ++column) {
        if (!SameValue(records[row][column], rows[row + 1][column])) {
          std::fprintf(stderr, "row %zu, column %.*s\n", row + 1, static_cast<int>(kReportHeaders[column].size()),
                       kReportHeaders[column].data());
          Broken("a value came back different from what was written");
        }
      }
    }
  } catch (const parvane::FileError& error) {
    // The input came from the writer, not from the fuzzer, so a refusal by the reader is a finding
    // here.
    std::fprintf(stderr, "%s: %s\n", error.place().c_str(), error.problem().c_str());
    Broken("a workbook the writer made does not read back");
  }
  return 0;
}
