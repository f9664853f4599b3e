// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace parvane {

// A number as a person writes it: integral values without a fraction ("2019"), others in the
// shortest decimal form that reads back to the same double ("85000.5"), never with an exponent.
std::string FormatNumber(double number);

}  // namespace parvane
