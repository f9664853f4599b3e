// SPDX-License-Identifier: MIT
#include "app/typing_to_entry.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace parvane {
namespace {

// A key that types a character: not Space (which selects in the list), not a shortcut.
bool Types(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.isEmpty() || key.key() == Qt::Key_Space) return false;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

TypingToEntry::TypingToEntry(QLineEdit& entry, QAbstractItemView& list) : QObject(&entry), entry_(entry), list_(list) {
  entry_.installEventFilter(this);
  list_.installEventFilter(this);
}

bool TypingToEntry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  if (watched == &list_ && Types(key)) {
    entry_.setFocus(Qt::OtherFocusReason);
    QKeyEvent typed(QEvent::KeyPress, key.key(), key.modifiers(), key.text(), key.isAutoRepeat());
    QApplication::sendEvent(&entry_, &typed);
    return true;
  }
  // The keypad's Down arrow is Down too, as its Enter searches as Return does.
  const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (watched == &entry_ && key.key() == Qt::Key_Down && plain) {
    QAbstractItemModel* model = list_.model();
    if (!model || model->rowCount() == 0 || !list_.isVisible()) return false;
    list_.setFocus(Qt::OtherFocusReason);
    list_.setCurrentIndex(model->index(0, 0));
    return true;
  }
  return false;
}

}  // namespace parvane
