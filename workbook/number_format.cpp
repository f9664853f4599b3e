// SPDX-License-Identifier: MIT
#include "workbook/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace parvane {

std::string FormatNumber(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  // Fixed notation without a precision is the shortest form that round-trips; 1e308 needs 309 digits.
  char buffer[400];
  // Tiny values need room too: 5e-324 takes 326 characters, so the buffer holds any finite double.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string FormatGroupedNumber(double number) {
  const std::string plain = FormatNumber(number);
  if (!std::isfinite(number)) return plain;
  const std::size_t digits_from = plain.front() == '-' ? 1 : 0;
  // Without a fraction find() gives npos; the minimum makes the text's end stand in for the point.
  const std::size_t point = std::min(plain.find('.'), plain.size());
  std::string grouped = plain.substr(0, digits_from);
  for (std::size_t i = digits_from; i < point; ++i) {
    // A comma goes before a digit when a multiple of three digits remain, never before the first:
    // in "-1234567.25" the point is at 8, so at 2 and 5.
    if (i > digits_from && (point - i) % 3 == 0) grouped += ',';
    grouped += plain[i];
  }
  return grouped + plain.substr(point);
}

}  // namespace parvane
