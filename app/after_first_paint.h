// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace parvane {

// Runs an action once, as soon as the event loop is free after `window` was first painted: for
// work that should not hold back the window's first appearance, but is best done before its user
// acts. Lives as the window's child, so a window closed before its first paint runs nothing.
class AfterFirstPaint : public QObject {
  Q_OBJECT

 public:
  AfterFirstPaint(QWidget& window, std::function<void()> action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> action_;
};

}  // namespace parvane
