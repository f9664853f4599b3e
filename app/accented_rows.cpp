// SPDX-License-Identifier: MIT
#include "app/accented_rows.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>

namespace parvane {

// Measures how far accented capitals rise above a font's ascent and makes list rows taller by that
// much. The row height and the bottom alignment belong together: bottom-aligned text leaves the
// added room above it.
int AccentOvershoot(const QFont& font) {
  const QFontMetrics metrics(font);
  // Above the baseline the rectangle's top is negative.
  return std::max(0, -metrics.tightBoundingRect(QString::fromUtf8(kAccentedCapitals)).top() - metrics.ascent());
}

int AccentedRowHeight(const QFont& font) { return QFontMetrics(font).height() + AccentOvershoot(font); }

QSize AccentedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), AccentedRowHeight(option.font));
}

void AccentedRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base class may take the alignment from the model, so it runs first.
  QStyledItemDelegate::initStyleOption(option, index);
  option->displayAlignment = Qt::AlignLeft | Qt::AlignBottom;
}

}  // namespace parvane
