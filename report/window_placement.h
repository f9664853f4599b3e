// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

namespace parvane {

// How far each window already open moves the next one down and to the right, so that every
// title bar stays in view.
constexpr int kCascadeStep = 30;

// Where a new window's frame goes beside the anchor window's frame on a screen whose usable area
// is `available`: to the anchor's right, top edges level, when the frame fits there; else below
// it, left edges level; else wherever inside the area it covers the least of the anchor. Moved on
// by kCascadeStep down and right for each of the `open_windows` already open, only as far as the
// area has room each way, starting again from the first place once neither way has room for a
// further step. The frame keeps its size unless the area is smaller, and always lies wholly
// inside the area.
QRect PlaceBeside(const QRect& anchor, QSize frame, const QRect& available, int open_windows);

}  // namespace parvane
