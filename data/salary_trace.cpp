// SPDX-License-Identifier: MIT
#include "data/salary_trace.h"

#include "workbook/number_format.h"

namespace parvane {
namespace {

// Formats cells and years as bracketed lists. TraceLine passes texts through Quoted and numbers
// through FormatNumber, and an empty span gives [].
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    // The backslash is escaped as well as the quote, so an escaped quote stays distinct from the
    // closing one: O'B gives 'O\'B'.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::string TraceLine(std::span<const CellValue> values) {
  std::string line = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ", ";
    line += values[i].is_text() ? Quoted(values[i].text()) : FormatNumber(values[i].number());
  }
  return line + "]";
}

std::string YearsLine(std::span<const long> years) {
  std::string line = "[";
  for (std::size_t i = 0; i < years.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(years[i]);
  }
  return line + "]";
}

}  // namespace parvane
