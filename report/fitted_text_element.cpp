// SPDX-License-Identifier: MIT
#include "report/fitted_text_element.h"

namespace parvane {

void FittedTextElement::draw(QCPPainter* painter) {
  painter->setFont(mainFont());
  painter->setPen(QPen(mainTextColor()));
  // Measured with the painter's metrics: a PDF page draws the text wider than the screen does.
  const QString shown = painter->fontMetrics().elidedText(mText, Qt::ElideRight, mRect.width());
  painter->drawText(mRect, mTextFlags, shown, &mTextBoundingRect);
}

QSize FittedTextElement::minimumOuterSizeHint() const {
  QSize size = QCPTextElement::minimumOuterSizeHint();
  size.setWidth(mMargins.left() + mMargins.right());
  return size;
}

}  // namespace parvane
