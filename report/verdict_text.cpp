// SPDX-License-Identifier: MIT
#include "report/verdict_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace parvane {
namespace {

// A fraction as a percentage to one decimal, without sign: 0.0971 gives "9.7". The sign is
// decided by the caller from the rounded figure, so -0.04 % is never shown as "-0.0".
std::string Percent(double fraction) {
  std::array<char, 64> buffer{};
  const double percent = std::fabs(fraction * 100);
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent, std::chars_format::fixed, 1);
  if (error != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

bool RoundsToZero(double fraction) { return Percent(fraction) == "0.0"; }

std::string SignedPercent(double fraction) {
  return (fraction < 0 && !RoundsToZero(fraction) ? "-" : "+") + Percent(fraction) + " %";
}

// Fewer peers than this make no median worth telling: one or two people are anecdotes.
constexpr std::size_t kFewestPeersForMedian = 3;

}  // namespace

std::optional<VerdictLine> VerdictLineFor(const std::optional<BuyingPower>& power, std::string_view cpi_file_name) {
  if (!power) return std::nullopt;
  const std::string first = std::to_string(power->first_year);
  if (!power->salary_growth) return VerdictLine{"Only " + first + ": nothing to compare", VerdictTone::Neutral};
  const std::string span = "From " + first + " to " + std::to_string(power->last_year) + ": ";
  if (power->year_without_cpi) {
    return VerdictLine{span + "no CPI for " + std::to_string(*power->year_without_cpi) + " in " +
                           std::string(cpi_file_name) + ", so the price change is unknown",
                       VerdictTone::Neutral};
  }
  const std::string changes = span + "salary " + SignedPercent(*power->salary_growth) + ", prices " +
                              SignedPercent(power->price_growth.value()) + ": ";
  const double change = power->buying_power_growth.value();
  if (RoundsToZero(change)) return VerdictLine{changes + "the same buying power as in " + first, VerdictTone::Neutral};
  if (change > 0) {
    return VerdictLine{changes + Percent(change) + " % more buying power than in " + first, VerdictTone::Grew};
  }
  return VerdictLine{changes + Percent(change) + " % less buying power than in " + first, VerdictTone::Fell};
}

std::optional<std::string> PeersLineFor(const std::optional<Peers>& peers) {
  if (!peers) return std::nullopt;
  const std::string job = peers->position + " at " + peers->employer;
  const std::string span = std::to_string(peers->first_year) + " to " + std::to_string(peers->last_year);
  const std::size_t count = peers->salary_growths.size();
  if (count < kFewestPeersForMedian) {
    return "Fewer than " + std::to_string(kFewestPeersForMedian) + " others as " + job + " over " + span;
  }
  return "Others as " + job + ", " + span + ": median " + SignedPercent(peers->median_salary_growth().value()) + " (" +
         std::to_string(count) + " people), against " + SignedPercent(peers->salary_growth) + " for " +
         peers->full_name;
}

}  // namespace parvane
