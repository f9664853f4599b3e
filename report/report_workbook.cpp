// SPDX-License-Identifier: MIT
#include "report/report_workbook.h"

#include <exception>
#include <system_error>

#include "workbook/file_error.h"
#include "workbook/xls/xls_writer.h"

namespace parvane {
namespace {

void WriteReportFile(const SalaryHistory& history, const std::filesystem::path& output) {
  // The header takes one of the sheet's rows.
  if (history.size() + 1 > XlsWriter::kRows) {
    throw WriteError(output, "", "the history has more years than an .xls sheet holds");
  }
  XlsWriter workbook;
  const std::size_t sheet = workbook.AddSheet(report_sheet);
  for (std::uint16_t column = 0; column < out_headers.size(); ++column) {
    workbook.Write(sheet, 0, column, CellValue(out_headers[column]));
  }
  std::uint32_t row = 1;
  for (const auto& [year, record] : history) {
    const auto values = record.values();
    for (std::uint16_t column = 0; column < values.size(); ++column) {
      // An empty cell reads as empty text; written back it stays a blank cell, not an empty string.
      const CellValue& value = values[column];
      if (value.is_number() || !value.text().empty()) workbook.Write(sheet, row, column, value);
    }
    ++row;
  }

  std::error_code error;
  std::filesystem::create_directories(output.parent_path(), error);
  if (error)
    throw WriteError(output, "",
                     "cannot create the folder " + output.parent_path().filename().string() + ": " + error.message());
  workbook.Save(output);
}

}  // namespace

void WriteReport(const SalaryHistory& history, const std::filesystem::path& output) {
  try {
    WriteReportFile(history, output);
  } catch (const FileError&) {
    throw;
  } catch (const std::exception& error) {
    // The writer refuses a few histories before it touches any file (a cell text longer than an
    // .xls cell holds), with errors that know no file; the user still learns which file it was.
    throw WriteError(output, "", error.what());
  }
}

Table ReadReport(const std::filesystem::path& output) { return Table::Read(output, report_sheet); }

}  // namespace parvane
