// SPDX-License-Identifier: MIT
// Writes the sample inflation table, Inflation_CPI.xls, with the project's own BIFF8 writer.
#include "tools/cpi_series.h"
#include "tools/write_once.h"
#include "workbook/xls/xls_writer.h"

int main(int argc, char** argv) {
  return parvane::WriteOnceMain(argc, argv, "Inflation_CPI.xls", [](const std::filesystem::path& part) {
    parvane::XlsWriter writer;
    const std::size_t sheet = writer.AddSheet("Sheet1");
    writer.Write(sheet, 0, 0, "year");
    writer.Write(sheet, 0, 1, "CPI");
    std::uint32_t row = 1;
    for (const parvane::CpiYear& entry : parvane::kSampleCpi) {
      writer.Write(sheet, row, 0, entry.year);
      writer.Write(sheet, row, 1, entry.percent);
      ++row;
    }
    writer.Save(part);
  });
}
