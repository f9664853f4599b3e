// SPDX-License-Identifier: MIT
#include "report/legend_corner.h"

#include <algorithm>
#include <cstddef>

namespace parvane {

// Tries the legend's box in each corner of the panel in turn, counts the marker centres that fall
// within its reach, and keeps the corner with the lowest count.
Qt::Alignment LegendCorner(const QRectF& panel, QSizeF legend, const std::vector<QPointF>& points,
                           double marker_radius) {
  // The order matters: the strict comparison below lets an earlier corner win a tie.
  const Qt::Alignment corners[] = {Qt::AlignTop | Qt::AlignLeft, Qt::AlignTop | Qt::AlignRight,
                                   Qt::AlignBottom | Qt::AlignLeft, Qt::AlignBottom | Qt::AlignRight};
  Qt::Alignment best = corners[0];
  std::size_t fewest = points.size() + 1;
  for (const Qt::Alignment corner : corners) {
    const double left = corner & Qt::AlignLeft ? panel.left() : panel.right() - legend.width();
    const double top = corner & Qt::AlignTop ? panel.top() : panel.bottom() - legend.height();
    // Growing the box by the radius lets a test of centres stand for whole markers: with radius 4,
    // a centre 3 pixels left of the box counts.
    const QRectF reach =
        QRectF(QPointF(left, top), legend).adjusted(-marker_radius, -marker_radius, marker_radius, marker_radius);
    const auto covered = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [&reach](const QPointF& point) { return reach.contains(point); }));
    if (covered < fewest) {
      fewest = covered;
      best = corner;
    }
  }
  return best;
}

}  // namespace parvane
