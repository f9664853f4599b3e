// SPDX-License-Identifier: MIT
#pragma once

#include <QGuiApplication>

namespace parvane {

// Shows the wait cursor while a handler holds the event loop.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace parvane
