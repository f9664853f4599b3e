// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace parvane {

// The corner of `panel` where a legend of `legend` size covers the fewest of `points` (pixel
// positions on the panel; a point counts as covered when its marker, a disc of
// `marker_radius`, touches the legend's box). Ties go to the earlier of top left, top right,
// bottom left and bottom right, so a panel with no points keeps its legend at the top left.
// Returns Qt::AlignTop or Qt::AlignBottom combined with Qt::AlignLeft or Qt::AlignRight.
Qt::Alignment LegendCorner(const QRectF& panel, QSizeF legend, const std::vector<QPointF>& points,
                           double marker_radius);

}  // namespace parvane
