// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

namespace parvane {

// The figure's plot, holding no pixels of its own between paints: a chart window left open
// already keeps its picture in the window's backing store, and a plot's paint buffer is as large
// again (a second one for the overlay layer as large once more). The buffer is drawn at each
// replot, painted onto the window and let go; a paint that finds it gone (the window shown again
// after it was hidden, say) draws it anew first.
class ChartPlot final : public QCustomPlot {
  Q_OBJECT

 public:
  explicit ChartPlot(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace parvane
