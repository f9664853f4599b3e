// SPDX-License-Identifier: MIT
#include "app/program_folder.h"

#include <QCoreApplication>

namespace parvane {

std::filesystem::path ProgramFolder() {
  // Qt asks the operating system for the executable's own path (on Linux /proc/self/exe), so a
  // copy of the program in any folder makes that folder the program's folder.
  return std::filesystem::absolute(QCoreApplication::applicationDirPath().toStdString()).lexically_normal();
}

}  // namespace parvane
