// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QAbstractItemView;
class QLineEdit;

namespace parvane {

// Keeps typing in the search entry while the list is browsed. A printable key pressed in the list
// moves the keyboard to the entry and is typed there, so the list has no type-ahead of its own
// (which would jump from name to name, each jump opening a chart); Space and Tab are left to the
// list as ever. Down in the entry moves into the list and selects its first entry, which opens
// that person's chart; further Downs are the list's own.
class TypingToEntry : public QObject {
  Q_OBJECT

 public:
  TypingToEntry(QLineEdit& entry, QAbstractItemView& list);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& entry_;
  QAbstractItemView& list_;
};

}  // namespace parvane
