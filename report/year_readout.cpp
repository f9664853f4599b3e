// SPDX-License-Identifier: MIT
#include "report/year_readout.h"

#include <cmath>

#include "workbook/number_format.h"

namespace parvane {
namespace {

// The x axis counts years: a year's values are shown as far as half way to its neighbours.
constexpr double kHalfYear = 0.5;

std::string Cell(double value) { return std::isnan(value) ? "blank" : FormatNumber(value); }

}  // namespace

std::optional<std::string> YearReadout(const ChartSeries& series, double x) {
  std::optional<std::size_t> nearest;
  for (std::size_t i = 0; i < series.year_ticks.size(); ++i) {
    const double distance = std::fabs(series.year_ticks[i] - x);
    if (distance <= kHalfYear && (!nearest || distance < std::fabs(series.year_ticks[*nearest] - x))) nearest = i;
  }
  if (!nearest) return std::nullopt;
  const std::size_t i = *nearest;
  return FormatNumber(series.year_ticks[i]) + ": " + series.salary_column + " " + Cell(series.salaries[i]) + ", " +
         series.salary_change_column + " " + Cell(series.salary_changes[i]) + ", " + series.cpi_column + " " +
         Cell(series.CPIs[i]);
}

}  // namespace parvane
