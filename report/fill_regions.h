// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

namespace parvane {

struct FillPoint {
  double x = 0;
  double y = 0;

  bool operator==(const FillPoint&) const = default;
};

// A closed outline: forward along series a, then back along series b.
using FillPolygon = std::vector<FillPoint>;

enum class FillWhere {
  AAtMostB,   // a <= b
  AAtLeastB,  // a >= b
};

// The regions between two series sampled at x where the condition holds, each running exactly to
// the interpolated crossing of the two series. A point where a == b belongs to both conditions, so
// regions of opposite conditions touch there. A NaN in a or b ends a region, and a region must span
// some distance along x to count (one sample, or a touch at a single x, gives none).
// Precondition: x, a and b have the same length and x ascends.
std::vector<FillPolygon> FillRegions(std::span<const double> x, std::span<const double> a, std::span<const double> b,
                                     FillWhere where);

}  // namespace parvane
