// SPDX-License-Identifier: MIT
#pragma once

namespace parvane {

// Years are calendar years; anything this far from zero is a typing error, not a year.
inline constexpr double kLargestYear = 1e9;

}  // namespace parvane
