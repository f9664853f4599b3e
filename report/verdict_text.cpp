// SPDX-License-Identifier: MIT
#include "report/verdict_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace parvane {
namespace {

// A fraction as a percentage to one decimal, without sign: 0.0971 gives "9.7". The sign is
// decided by the caller from the rounded figure, so -0.04 % is never shown as "-0.0".
std::string Percent(double fraction) {
  // The digits have no use beyond a label, so a fixed buffer does; a number too long for it ends
  // in the error branch below.
  std::array<char, 64> buffer{};
  const double percent = std::fabs(fraction * 100);
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent, std::chars_format::fixed, 1);
  if (error != std::errc()) return "?";
  // to_chars writes no terminating null, so the text is cut at the end pointer it returns.
  return std::string(buffer.data(), end);
}

// 2015, or 2015–2018 for a span of years.
std::string YearSpan(long first, long last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

// The spans of years in (first, last) that the history has no row for, as "2012, 2016–2018".
std::string MissingYears(const SalaryHistory& history, long first, long last) {
  std::string spans;
  // Starting from the first year itself lets a gap right after it be seen.
  long previous = first;
  for (auto year = history.upper_bound(first); year != history.end() && year->first <= last; ++year) {
    // A gap is a jump of more than one year: rows for 2012, 2015 and 2019 give "2013–2014" at
    // 2015, then ", 2016–2018" at 2019.
    if (year->first > previous + 1) spans += (spans.empty() ? "" : ", ") + YearSpan(previous + 1, year->first - 1);
    previous = year->first;
  }
  return spans;
}

// Asks the printed text, not a threshold, so words and digits cannot disagree: 0.0004 prints "0.0"
// and counts as zero, 0.0006 prints "0.1" and does not.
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
  // The order of the checks matters: the growths are optional, and each is read only after the
  // cases that leave it out have returned.
  if (!power->salary_growth) return VerdictLine{"Only " + first + ": nothing to compare", VerdictTone::Neutral};
  const std::string span = "From " + first + " to " + std::to_string(power->last_year) + ": ";
  // Must come before the value() calls below, which throw on an empty optional.
  if (power->year_without_cpi) {
    return VerdictLine{span + "no CPI for " + std::to_string(*power->year_without_cpi) + " in " +
                           std::string(cpi_file_name) + ", so the price change is unknown",
                       VerdictTone::Neutral};
  }
  const std::string changes = span + "salary " + SignedPercent(*power->salary_growth) + ", prices " +
                              SignedPercent(power->price_growth.value()) + ": ";
  const double change = power->buying_power_growth.value();
  // Tested before the sign, so a change of -0.0004 reads as the same buying power and not as "0.0
  // % less".
  if (RoundsToZero(change)) return VerdictLine{changes + "the same buying power as in " + first, VerdictTone::Neutral};
  if (change > 0) {
    return VerdictLine{changes + Percent(change) + " % more buying power than in " + first, VerdictTone::Grew};
  }
  return VerdictLine{changes + Percent(change) + " % less buying power than in " + first, VerdictTone::Fell};
}

std::string PercentChangeText(double fraction) { return SignedPercent(fraction); }

std::optional<VerdictLine> VerdictLineForHistory(const HistoryResult& result, std::string_view cpi_file_name) {
  const std::vector<long>& mixed = result.years_with_several_rows;
  // Settled before any comparison is computed. The span runs from the first listed year to the
  // last, so it relies on ascending order; 2015 and 2018 alone also read "2015–2018".
  if (!mixed.empty()) {
    return VerdictLine{"Rows of more than one person may be mixed (several rows for " +
                           YearSpan(mixed.front(), mixed.back()) + "): no verdict",
                       VerdictTone::Neutral};
  }
  const std::optional<BuyingPower> power = BuyingPowerOver(result.history, result.cpi_table);
  std::optional<VerdictLine> line = VerdictLineFor(power, cpi_file_name);
  // A missing line means a missing power, so past this point *power can be read.
  if (!line) return line;
  const std::string missing = MissingYears(result.history, power->first_year, power->last_year);
  if (!missing.empty()) line->text += " (no rows for " + missing + ")";
  // Kept apart from the text, because it is drawn on a line of its own.
  line->peers = PeersLineFor(PeersOver(result, *power));
  return line;
}

std::optional<std::string> PeersLineFor(const std::optional<Peers>& peers) {
  if (!peers) return std::nullopt;
  const std::string job = peers->position + " at " + peers->employer;
  const std::string span = std::to_string(peers->first_year) + " to " + std::to_string(peers->last_year);
  const std::size_t count = peers->salary_growths.size();
  // Returning here also means the median is asked for only when there are at least three growths.
  if (count < kFewestPeersForMedian) {
    return "Fewer than " + std::to_string(kFewestPeersForMedian) + " others as " + job + " over " + span;
  }
  return "Others as " + job + ", " + span + ": median " + SignedPercent(peers->median_salary_growth().value()) + " (" +
         std::to_string(count) + " people), against " + SignedPercent(peers->salary_growth) + " for " +
         peers->full_name;
}

}  // namespace parvane
