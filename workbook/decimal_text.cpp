// SPDX-License-Identifier: MIT
#include "workbook/decimal_text.h"

#include <charconv>
#include <system_error>

namespace parvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view WithoutSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text, DecimalSpelling spelling) {
  if (spelling.space == DecimalSpelling::Space::SpacesAndTabs) text = WithoutSpacesAndTabs(text);
  bool negative = false;
  if (spelling.sign == DecimalSpelling::Sign::PlusOrMinus && !text.empty() &&
      (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  if (spelling.form == DecimalSpelling::Form::Digits) {
    for (const char c : text) {
      if (!IsDigit(c)) return std::nullopt;
    }
  } else if (!IsDigit(text.front()) && text.front() != '.') {
    // std::from_chars would take a second sign, "inf" and "nan"; none of them starts a decimal.
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Rounding to nearest is symmetric, so negating afterwards gives the double "-digits" would.
  return negative ? -value : value;
}

}  // namespace parvane
