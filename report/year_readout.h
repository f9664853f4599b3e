// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "report/chart_series.h"

namespace parvane {

// The year under the cursor: the values the report holds for the year nearest to `x`, when one
// lies within half a year of it (the bound included), in words as a person reads the report:
//   2019 · salary 76,535 · salary change +4.0 % · CPI +1.8 %
// The salary with thousands separators and its cents where it has any (72,141.2), the changes
// in percent to one decimal with their sign; a blank cell reads "blank". Exactly half way between
// two years, the earlier is shown. Nothing when no year is that near (within a gap
// of years, beyond either end, an empty series) or `x` is not a number.
std::optional<std::string> YearReadout(const ChartSeries& series, double x);

}  // namespace parvane
