// SPDX-License-Identifier: MIT
#include "report/chart_plot.h"

namespace parvane {

ChartPlot::ChartPlot(QWidget* parent) : QCustomPlot(parent) {
  // One buffer for every layer: the overlay (where a zoom rectangle is drawn while dragged) then
  // replots with the rest, which a figure of two small panels does in a few milliseconds.
  if (QCPLayer* overlay = layer("overlay")) overlay->setMode(QCPLayer::lmLogical);
}

void ChartPlot::paintEvent(QPaintEvent* event) {
  // A paint that finds no buffer draws it first; the update that replot asks for then comes as
  // one more paint, which lets it go.
  const bool redraw = mPaintBuffers.isEmpty();
  if (redraw) replot(rpQueuedRefresh);
  QCustomPlot::paintEvent(event);
  if (!redraw) mPaintBuffers.clear();
}

}  // namespace parvane
