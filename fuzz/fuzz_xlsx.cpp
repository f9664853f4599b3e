// SPDX-License-Identifier: MIT
// A whole .xlsx file through the salaries reader: the sheet names, the first sheet as the
// salaries are read (seven columns), then every sheet with no column limit to speak of.
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/xlsx_reader.h"

namespace {

// The columns the salaries reader keeps: employer, surname, given name, position, salary,
// benefits, year.
constexpr std::size_t kSalaryColumns = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto workbook = parvane::OpenXlsxWorkbook(std::vector<std::uint8_t>(data, data + size), "fuzz.xlsx");
    const auto names = workbook->sheet_names();
    parvane::fuzz::ScanAndCheck(*workbook, 0, kSalaryColumns);
    for (std::size_t sheet = 0; sheet < names.size(); ++sheet) {
      parvane::fuzz::ScanAndCheck(*workbook, sheet, parvane::kSheetColumns);
    }
  } catch (const parvane::FileError&) {
    // A refused file is the expected end for most inputs; anything else escapes and is a finding.
  }
  return 0;
}
