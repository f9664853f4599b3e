// SPDX-License-Identifier: MIT
// The shared-strings part alone, every string of the table read back whole, and the plain items
// read straight from the buffer giving the same table, or the same error, as the tokenizer.
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/shared_strings.h"

namespace {

volatile std::size_t g_sink = 0;

// The table's strings, or the error, as one text.
std::string Outcome(std::string_view xml, parvane::StringItems items) {
  std::string out;
  try {
    const parvane::SharedStrings strings = parvane::ParseSharedStrings(xml, items);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      out += std::to_string(strings.at(i).size()) + ":";
      out += strings.at(i);
    }
  } catch (const parvane::FileError& e) {
    out = "error " + e.place() + ": " + e.problem();
  }
  return out;
}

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
  // Cheap beside the fuzzing itself: each input is read twice more.
  if (Outcome(xml, parvane::StringItems::FastWhereTheyAllow) != Outcome(xml, parvane::StringItems::General)) {
    parvane::fuzz::Broken("the plain items read straight from the buffer differ from the tokenizer's reading");
  }
  return 0;
}
