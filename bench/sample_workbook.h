// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace parvane::bench {

// Data rows of the sample salaries workbook: a full-height sheet below its header row.
inline constexpr std::size_t kSampleDataRows = 1048575;

// A workbook the cases are measured on, and the members they unpack.
struct SampleWorkbook {
  std::string label;
  std::filesystem::path path;
  std::string sheet_member;
  std::string shared_strings_member;
};

// The sample workbooks, generated on first use and then kept in the build tree (bench-data/):
// first the headline, names as long as real ones (full names of 15 to 30 bytes, some accented
// letters) as libxlsxwriter saves it; then short syllable names as libxlsxwriter saves them
// (shared strings), and a pretty-printed copy of those as other programs save it (indented XML,
// the header row as inline strings, numbers with 21 significant digits). In all three, 100,000
// people work in 320 positions across 40 employers and mostly keep their job from year to year.
std::vector<SampleWorkbook> SampleWorkbooks();

// A CPI workbook for 2000 to 2024, as the selection cases read it.
void WriteSampleCpi(const std::filesystem::path& file);

}  // namespace parvane::bench
