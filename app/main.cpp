// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QWidget>

#include "app/application.h"
#include "app/file_locations.h"
#include "app/program_folder.h"

int main(int, char** argv) {
  // The program takes no command-line arguments, so none reach Qt either.
  int qt_argc = 1;
  QApplication qt(qt_argc, argv);
  // Wayland desktops match a window to its menu entry (and so to its icon) by this name;
  // scripts/install registers the entry under it.
  QGuiApplication::setDesktopFileName("io.github.parvane.Parvane");
  const auto files = parvane::FileLocations::In(parvane::ProgramFolder());
  QWidget main_window;
  parvane::Application application(main_window, files);
  main_window.show();
  return qt.exec();
}
