// SPDX-License-Identifier: MIT
// The shared-strings part alone, every string of the table read back whole.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/shared_strings.h"

namespace {

volatile std::size_t g_sink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  try {
    const parvane::SharedStrings strings = parvane::ParseSharedStrings(xml);
    if (strings.size() > parvane::kMaxSharedStrings) parvane::fuzz::Broken("more strings than kMaxSharedStrings");
    std::size_t total = 0;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
      const std::string_view text = strings.at(i);
      if (text.size() > parvane::kMaxStringBytes) parvane::fuzz::Broken("a string longer than kMaxStringBytes");
      total += text.size();
      for (const char c : text) sum += static_cast<unsigned char>(c);
    }
    if (total != strings.text_bytes()) parvane::fuzz::Broken("the strings do not add up to the table's text");
    g_sink = g_sink + sum;
  } catch (const parvane::FileError&) {
    // A refused part is the expected end for most inputs; anything else escapes and is a finding.
  }
  return 0;
}
