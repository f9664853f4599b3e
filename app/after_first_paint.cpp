// SPDX-License-Identifier: MIT
#include "app/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace parvane {

AfterFirstPaint::AfterFirstPaint(QWidget& window, std::function<void()> action)
    : QObject(&window), action_(std::move(action)) {
  window.installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    watched->removeEventFilter(this);
    // Queued, so the paint that is on its way finishes and reaches the screen first.
    QTimer::singleShot(0, this, [this] {
      action_();
      deleteLater();
    });
  }
  return false;
}

}  // namespace parvane
