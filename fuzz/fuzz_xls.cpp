// SPDX-License-Identifier: MIT
// A whole .xls file through the CPI reader, from memory: the sheet names, then every sheet with
// every column BIFF addresses.
#include "fuzz/fuzz_target.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xls/xls_reader.h"

namespace {

constexpr std::size_t kBiffColumns = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto workbook = parvane::OpenXlsWorkbook({data, size}, "fuzz.xls");
    const auto names = workbook->sheet_names();
    for (std::size_t sheet = 0; sheet < names.size(); ++sheet) {
      parvane::fuzz::ScanAndCheck(*workbook, sheet, kBiffColumns);
    }
  } catch (const parvane::FileError&) {
    // A refused file is the expected end for most inputs; anything else escapes and is a finding.
  }
  return 0;
}
