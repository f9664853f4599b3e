// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace parvane {

// The absolute folder of the running executable, whatever the working directory.
// Needs the QCoreApplication to exist.
std::filesystem::path ProgramFolder();

}  // namespace parvane
