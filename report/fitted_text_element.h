// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

namespace parvane {

// A line of text across the figure that never asks for more width than the figure has: a line
// too long for it (a long job's name in the peers line) is drawn elided where it ends, in place of
// widening the plot, and with it the chart window, past the figure's size. text() keeps the whole.
class FittedTextElement : public QCPTextElement {
  Q_OBJECT

 public:
  using QCPTextElement::QCPTextElement;

 protected:
  void draw(QCPPainter* painter) override;
  QSize minimumOuterSizeHint() const override;
};

}  // namespace parvane
