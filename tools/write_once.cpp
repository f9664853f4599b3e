// SPDX-License-Identifier: MIT
#include "tools/write_once.h"

#include <exception>
#include <iostream>

#include "workbook/atomic_file.h"

namespace parvane {

// Turns a sample tool's run into an exit code: 2 for a wrong argument count, 1 for a
// std::exception from the checks or `write`, 0 for a file written or kept.
int WriteOnceMain(int argc, char** argv, const std::filesystem::path& relative,
                  const std::function<void(const std::filesystem::path& part)>& write) {
  const std::string tool = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tool";
  if (argc != 2) {
    std::cerr << "usage: " << tool << " OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path target = std::filesystem::path(argv[1]) / relative;
  try {
    if (std::filesystem::exists(target)) {
      std::cout << "kept " << target.string() << '\n';
      return 0;
    }
    // SaveAtomically creates its temporary file in the target's own folder, so that folder must
    // exist first; a `relative` of Icon/x.ico gets its Icon subfolder here.
    std::filesystem::create_directories(target.parent_path());
    SaveAtomically(target, write);
  } catch (const std::exception& error) {
    std::cerr << tool << ": " << error.what() << '\n';
    return 1;
  }
  std::cout << "wrote " << target.string() << '\n';
  return 0;
}

}  // namespace parvane
