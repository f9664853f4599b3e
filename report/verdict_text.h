// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/buying_power.h"
#include "data/peers.h"

namespace parvane {

// How the verdict line reads: buying power grew, fell, or neither (the same, unknown, or
// nothing to compare).
enum class VerdictTone { Grew, Fell, Neutral };

struct VerdictLine {
  std::string text;
  VerdictTone tone = VerdictTone::Neutral;
  // How the others in the person's job fared, drawn under the verdict in the neutral colour.
  std::optional<std::string> peers = std::nullopt;

  bool operator==(const VerdictLine&) const = default;
};

// The one place the verdict line's words are made. Percentages have one decimal and the ASCII
// hyphen-minus; the salary and price changes always carry their sign, and one that rounds to
// zero reads "+0.0" (never "-0.0"). A buying power change that rounds to 0.0, of either sign,
// reads as the same buying power.
//   From 2010 to 2024: salary +48.2 %, prices +35.1 %: 9.7 % more buying power than in 2010
//   From 2010 to 2024: salary +12.0 %, prices +35.1 %: 17.1 % less buying power than in 2010
//   From 2010 to 2024: salary +35.1 %, prices +35.1 %: the same buying power as in 2010
//   From 2010 to 2024: no CPI for 2017 in Inflation_CPI.xls, so the price change is unknown
//   Only 2015: nothing to compare
// No verdict gives no line. `cpi_file_name` is the CPI workbook as the user knows it.
std::optional<VerdictLine> VerdictLineFor(const std::optional<BuyingPower>& power, std::string_view cpi_file_name);

// A change as the verdict line and the chart's readout show it: one decimal, the sign always,
// "+0.0 %" for one that rounds to zero. `fraction` 0.04 gives "+4.0 %".
std::string PercentChangeText(double fraction);

// The line under the chart's title for a selection's history. Where the history took a later row
// over an earlier one for some year, two people of one name may be mixed and no comparison holds,
// so the verdict gives way to a neutral line naming the first and last of those years:
//   Rows of more than one person may be mixed (several rows for 2015–2018): no verdict
// Otherwise VerdictLineFor's line, and where years are missing between the first year paid and
// the last, their ranges after it:
//   From 2012 to 2024: salary +36.2 %, prices +36.4 %: 0.2 % less buying power than in 2012 (no rows for 2016–2018)
std::optional<VerdictLine> VerdictLineForHistory(const HistoryResult& result, std::string_view cpi_file_name);

// The one place the peers line's words are made, in the verdict's number style, the median only
// from 3 peers on (one line each, here cut after "people),"):
//   Others as Senior Policy Analyst at Quillmarsh Water Board, 2014 to 2024: median +28.5 % (14 people),
//   against +31.0 % for MARGOT QUILLFEATHER
//   Fewer than 3 others as Senior Policy Analyst at Quillmarsh Water Board over 2014 to 2024
// No peers (no verdict to set them beside) gives no line.
std::optional<std::string> PeersLineFor(const std::optional<Peers>& peers);

}  // namespace parvane
