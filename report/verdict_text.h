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

// The one place the peers line's words are made, in the verdict's number style, the median only
// from 3 peers on (one line each, here cut after "people),"):
//   Others as Senior Policy Analyst at Quillmarsh Water Board, 2014 to 2024: median +28.5 % (14 people),
//   against +31.0 % for MARGOT QUILLFEATHER
//   Fewer than 3 others as Senior Policy Analyst at Quillmarsh Water Board over 2014 to 2024
// No peers (no verdict to set them beside) gives no line.
std::optional<std::string> PeersLineFor(const std::optional<Peers>& peers);

}  // namespace parvane
