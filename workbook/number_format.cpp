// SPDX-License-Identifier: MIT
#include "workbook/number_format.h"

#include <charconv>
#include <cmath>

namespace parvane {

std::string FormatNumber(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  // Fixed notation without a precision is the shortest form that round-trips; 1e308 needs 309 digits.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace parvane
