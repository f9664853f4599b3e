// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

class QFont;

namespace parvane {

// The capitals whose accents stand highest in most fonts; the names are upper case.
inline constexpr const char* kAccentedCapitals = "ÅÉÖÜÑ";

// How far the accents of capitals rise above `font`'s ascent (2 px for DejaVu Sans at 9 points,
// where a line of the font's own height cuts them off), measured on kAccentedCapitals.
int AccentOvershoot(const QFont& font);

// A list row: a line of the font with room above it for the accents, the text at its bottom.
int AccentedRowHeight(const QFont& font);

// The list's rows made AccentedRowHeight tall, their text at the bottom of the row so the room
// for the accents is above it.
class AccentedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace parvane
