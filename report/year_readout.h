// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "report/chart_series.h"

namespace parvane {

// The year under the cursor: the values the report holds for the year nearest to `x`, when one
// lies within half a year of it (the bound included), each under its column's name:
//   2016: salary_paid 59400, salary_change -10, CPI 1.4
// Numbers read as the report's cells do (FormatNumber); a blank cell reads "blank". Exactly half
// way between two years, the earlier is shown. Nothing when no year is that near (within a gap
// of years, beyond either end, an empty series) or `x` is not a number.
std::optional<std::string> YearReadout(const ChartSeries& series, double x);

}  // namespace parvane
