// SPDX-License-Identifier: MIT
// The worksheet XML alone through the pull scanner, with a fixed table of shared strings: no zip
// and no inflate, so many more inputs per second reach the cell and row code.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/shared_strings.h"
#include "workbook/worksheet_scan.h"

namespace {

constexpr std::size_t kSalaryColumns = 7;

const parvane::SharedStrings& Strings() {
  static const parvane::SharedStrings strings = [] {
    parvane::SharedStrings table;
    for (const char* text : {"ACME GMBH", "QUILLFEATHER", "MARGOT", "", "Ünïcødé ✓", "2019"}) table.push_back(text);
    return table;
  }();
  return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  try {
    parvane::fuzz::RowChecker checker(kSalaryColumns);
    const auto extent = parvane::ScanWorksheetXml(xml, Strings(), kSalaryColumns,
                                                  [&](const parvane::RowView& row) { checker(row); });
    checker.check_extent(extent);
  } catch (const parvane::FileError&) {
    // A refused part is the expected end for most inputs; anything else escapes and is a finding.
  }
  return 0;
}
