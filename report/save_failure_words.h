// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace parvane {

class FileError;

// The words the user reads when a save failed. The chart window is handed them because they are
// made, as every text for the user is, in the app above it; without them the error's own text,
// meant for developers, is shown.
using SaveFailureWords = std::function<std::string(const FileError& error)>;

}  // namespace parvane
