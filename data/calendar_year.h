// SPDX-License-Identifier: MIT
#pragma once

#include "workbook/decimal_text.h"

namespace parvane {

// Years are calendar years; anything this far from zero is a typing error, not a year.
inline constexpr double kLargestYear = 1e9;

// A year typed as text: decimal digits and nothing else.
inline constexpr DecimalSpelling kYearText{DecimalSpelling::Sign::None, DecimalSpelling::Space::None,
                                           DecimalSpelling::Form::Digits};

}  // namespace parvane
