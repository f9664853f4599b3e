// SPDX-License-Identifier: MIT
#include "report/year_readout.h"

#include <cmath>

#include "report/verdict_text.h"
#include "workbook/number_format.h"

namespace parvane {
namespace {

// The x axis counts years: a year's values are shown as far as half way to its neighbours.
constexpr double kHalfYear = 0.5;
constexpr const char* kBlank = "blank";

// 76535 as 76,535; the fraction as the report holds it.
std::string Money(double value) { return std::isnan(value) ? kBlank : FormatGroupedNumber(value); }

std::string Percent(double value) { return std::isnan(value) ? kBlank : PercentChangeText(value / 100); }

}  // namespace

std::optional<std::string> YearReadout(const ChartSeries& series, double x) {
  std::optional<std::size_t> nearest;
  for (std::size_t i = 0; i < series.year_ticks.size(); ++i) {
    const double distance = std::fabs(series.year_ticks[i] - x);
    if (distance <= kHalfYear && (!nearest || distance < std::fabs(series.year_ticks[*nearest] - x))) nearest = i;
  }
  if (!nearest) return std::nullopt;
  const std::size_t i = *nearest;
  return FormatNumber(series.year_ticks[i]) + " · salary " + Money(series.salaries[i]) + " · salary change " +
         Percent(series.salary_changes[i]) + " · CPI " + Percent(series.CPIs[i]);
}

}  // namespace parvane
