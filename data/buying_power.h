// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "data/salary_history.h"

namespace parvane {

// Whether a person's pay kept up with prices, from the first year they were paid to the last
// year of their history. Each growth is a fraction from the first year to the last, 0.482 for a
// rise of 48.2 % (unlike the report's salary_change, a percent against the year before).
struct BuyingPower {
  long first_year = 0;  // the first year whose salary_paid is above 0
  long last_year = 0;   // the last year of the history; equal to first_year when there is nothing to compare

  // The rest is set only when last_year > first_year.
  std::optional<double> salary_growth;  // last salary / first salary - 1
  // The product of (1 + CPI / 100) over every year after first_year up to last_year, minus 1;
  // unknown when one of those years has no CPI.
  std::optional<double> price_growth;
  std::optional<long> year_without_cpi;  // the earliest of those years that has no CPI
  // (1 + salary_growth) / (1 + price_growth) - 1; unknown with the price growth.
  std::optional<double> buying_power_growth;
};

// The span a verdict covers: from the first year whose salary_paid is above 0 to the last year
// of the history. None where no year is paid above 0 or a salary_paid is not a number
// anywhere; first_year == last_year where the first year paid is the last.
struct PaidSpan {
  long first_year = 0;
  long last_year = 0;
};
std::optional<PaidSpan> PaidSpanOf(const SalaryHistory& history);

// The buying power over `history`, over PaidSpanOf(history), with the price change compounded from `cpi_table` for
// every year of the span, including years the history skips (a history of 2016 and 2019 compounds 2017, 2018 and 2019).
// Each year's own CPI in the history is not consulted: the table holds the same value, the last CPI row for that year.
//
// Edges:
// - No year with salary_paid above 0 (an empty history too): no verdict (nullopt).
// - A salary_paid that is not a number anywhere in the history: no verdict. ComputeSalaryChanges
//   refuses such a history before any chart is drawn, so a selection never meets this.
// - Years before the first year paid above 0 are left out; a salary of 0 or less after it counts
//   (a last salary of 0 is a salary growth of -1, so a buying power growth of -1).
// - The first year paid above 0 is the last year: first_year == last_year, nothing else set.
// - The first year of the span needs no CPI: its prices are the baseline.
// - A CPI of -100 or less in the span makes 1 + price_growth 0 or negative: the buying power
//   growth is then the formula's value, infinite or of the wrong sign, not a meaningful figure.
std::optional<BuyingPower> BuyingPowerOver(const SalaryHistory& history, const CpiTable& cpi_table);

}  // namespace parvane
