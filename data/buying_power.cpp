// SPDX-License-Identifier: MIT
#include "data/buying_power.h"

#include <algorithm>

namespace parvane {

// Compares the growth of a salary with compounded price growth over one span of years. PaidSpanOf
// picks the span, checking that every salary is a number before comparing any with 0;
// BuyingPowerOver then divides the two end salaries and walks the CPI table between them.
std::optional<PaidSpan> PaidSpanOf(const SalaryHistory& history) {
  const auto not_a_number = [](const auto& entry) { return !entry.second.row[kSalaryPaid].is_number(); };
  if (std::any_of(history.begin(), history.end(), not_a_number)) return std::nullopt;
  const auto first = std::find_if(history.begin(), history.end(),
                                  [](const auto& entry) { return entry.second.row[kSalaryPaid].number() > 0; });
  if (first == history.end()) return std::nullopt;
  // An entry was found, so the history is not empty and rbegin() is valid.
  return PaidSpan{first->first, history.rbegin()->first};
}

std::optional<BuyingPower> BuyingPowerOver(const SalaryHistory& history, const CpiTable& cpi_table) {
  const std::optional<PaidSpan> span = PaidSpanOf(history);
  if (!span) return std::nullopt;
  BuyingPower power;
  power.first_year = span->first_year;
  power.last_year = span->last_year;
  if (power.last_year == power.first_year) return power;

  const double first_salary = history.at(power.first_year).row[kSalaryPaid].number();
  // The divisor is above 0, as the span starts at a paid year.
  power.salary_growth = history.at(power.last_year).row[kSalaryPaid].number() / first_salary - 1;

  // Walking the table rather than every year keeps a history with far-apart years cheap.
  double prices = 1;
  long wanted = power.first_year + 1;
  // lower_bound may land past a missing year, so the key is compared with `wanted`: for 2016 to
  // 2019 without 2018, the walk stops with `wanted` at 2018.
  for (auto cpi = cpi_table.lower_bound(wanted);
       cpi != cpi_table.end() && cpi->first == wanted && wanted <= power.last_year; ++cpi, ++wanted) {
    prices *= 1 + cpi->second / 100;
  }
  if (wanted <= power.last_year) {
    power.year_without_cpi = wanted;
    return power;
  }
  power.price_growth = prices - 1;
  // A salary growth of 0.5 with prices at 1.2 gives 1.5 / 1.2 - 1 = 0.25.
  power.buying_power_growth = (1 + *power.salary_growth) / prices - 1;
  return power;
}

}  // namespace parvane
