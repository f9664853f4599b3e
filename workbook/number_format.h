// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace parvane {

// A number as a person writes it: integral values without a fraction ("2019"), others in the
// shortest decimal form that reads back to the same double ("85000.5"), never with an exponent.
std::string FormatNumber(double number);

// The same with a comma between each three digits of the whole part, as a person reads money and
// counts: 76535 as "76,535", -1234567.25 as "-1,234,567.25".
std::string FormatGroupedNumber(double number);

}  // namespace parvane
