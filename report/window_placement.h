// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace parvane {

// How far each window already open moves the next one, so that every title bar stays in view.
constexpr int kCascadeStep = 30;
// The figure is drawn smaller rather than overlap the anchor, but not below this share of its
// full size: at 0.75 its 10-point labels read as 7.5-point ones, the smallest a chart label
// stays readable at on a laptop screen.
constexpr double kMinimumDensity = 0.75;
// A figure drawn smaller is made smaller still, down to kMinimumDensity, to leave this many
// places for the cascade, so a few charts open at once never share a spot.
constexpr int kCascadePlaces = 5;

// What is known when a chart window is about to open.
struct PlacementScene {
  QRect anchor;                     // the anchor window's frame
  QSize figure;                     // the figure at its full pixel density
  QSize chrome;                     // what the frame adds around the figure (window frame, toolbar), never scaled
  QRect available;                  // the usable area of the anchor's screen
  bool may_move_anchor;             // false once the anchor has been moved for a chart
  std::vector<QPoint> open_frames;  // top-left corners of the chart windows' frames already open
};

struct Placement {
  QRect anchor;                // where the anchor's frame goes: where it was, unless it had to move
  QRect frame;                 // the new window's frame, wholly inside the usable area
  double density = 1;          // the figure's size as a share of its full size, at most 1
  bool covers_anchor = false;  // the frame overlaps the anchor's, so it must be raised above it
};

// Where a new chart window goes beside the anchor, in this order of preference:
// 1. at full size to the anchor's right, top edges level, or else below it, left edges level,
//    where it fits without covering the anchor (moved up or left only as far as the area needs);
// 2. when neither fits and the anchor may move: the anchor moved to the area's left edge,
//    keeping its vertical position, and the chart at full size to its right;
// 3. still not fitting: the figure drawn at the density that fits it to the (moved) anchor's
//    right or below it, whichever allows more, made smaller to leave kCascadePlaces places for
//    the cascade where kMinimumDensity allows, never below kMinimumDensity;
// 4. below that: the largest size the area holds, up to full, where it covers the least of the
//    anchor (covers_anchor).
// The frame then cascades: kCascadeStep down and right from that first place, only as far as the
// area has room each way; when that runs out, up and right, then down and left, then up and
// left. The first of these places that covers the anchor no more than the first place does and
// whose corner is not within half a step of an open frame's is taken; failing that, the first
// free place that covers the anchor (raised); with every place taken, they are reused in turn.
Placement PlaceBeside(const PlacementScene& scene);

}  // namespace parvane
