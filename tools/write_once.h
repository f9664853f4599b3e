// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>

namespace parvane {

// The whole of a sample tool's command line: `tool OUTPUT_FOLDER`. The file `relative` under the
// folder is made by `write` only where it is missing; a file already there is kept, because it
// may be a workbook the user put in the program's folder. `write` gets a temporary path beside
// the target, which SaveAtomically renames into place once written, so an interrupted run leaves
// nothing a later run would keep. Says "wrote PATH" or "kept PATH" on stdout, failures on stderr; returns
// the exit code.
int WriteOnceMain(int argc, char** argv, const std::filesystem::path& relative,
                  const std::function<void(const std::filesystem::path& part)>& write);

}  // namespace parvane
