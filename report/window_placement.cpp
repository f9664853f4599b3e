// SPDX-License-Identifier: MIT
#include "report/window_placement.h"

#include <algorithm>

namespace parvane {
namespace {

// The rectangle moved, not shrunk, so that it lies inside `area`; its size is at most the area's.
QRect MovedInside(QRect rect, const QRect& area) {
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.left() + area.width() - rect.width()));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.top() + area.height() - rect.height()));
  return rect;
}

long long OverlapArea(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

}  // namespace

QRect PlaceBeside(const QRect& anchor, QSize frame, const QRect& available, int open_windows) {
  const QSize size = frame.boundedTo(available.size());
  const QRect right = MovedInside(QRect(QPoint(anchor.left() + anchor.width(), anchor.top()), size), available);
  const QRect below = MovedInside(QRect(QPoint(anchor.left(), anchor.top() + anchor.height()), size), available);
  const bool fits_right = !right.intersects(anchor);
  const bool fits_below = !below.intersects(anchor);
  QRect first = right;
  if (!fits_right && (fits_below || OverlapArea(below, anchor) < OverlapArea(right, anchor))) first = below;

  const int room_right = available.left() + available.width() - (first.left() + first.width());
  const int room_below = available.top() + available.height() - (first.top() + first.height());
  // Where one way has no room left the cascade goes on the other way, so no title bar is hidden
  // while either way has room.
  const int places = std::max(room_right, room_below) / kCascadeStep + 1;
  const int offset = std::max(open_windows, 0) % places * kCascadeStep;
  return first.translated(std::min(offset, room_right), std::min(offset, room_below));
}

}  // namespace parvane
