// SPDX-License-Identifier: MIT
#include "tools/write_once.h"

#include <exception>
#include <iostream>
#include <system_error>

namespace parvane {

// Derives the target path from the single folder argument, lets `write` fill a temporary sibling
// and publishes it by rename. Exit code 0 covers both kept and written, 1 a caught exception, 2
// wrong usage.
int WriteOnceMain(int argc, char** argv, const std::filesystem::path& relative,
                  const std::function<void(const std::filesystem::path& part)>& write) {
  const std::string tool = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tool";
  if (argc != 2) {
    std::cerr << "usage: " << tool << " OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path target = std::filesystem::path(argv[1]) / relative;
  // For `out/a.xlsx` this is `out/.a.xlsx.part`, in the same folder so that the rename need not
  // cross file systems.
  const std::filesystem::path part = target.parent_path() / ("." + target.filename().string() + ".part");
  try {
    if (std::filesystem::exists(target)) {
      std::cout << "kept " << target.string() << '\n';
      return 0;
    }
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::remove(part);
    write(part);
    std::filesystem::rename(part, target);
  } catch (const std::exception& error) {
    // The non-throwing overload keeps a failed cleanup from replacing the original error.
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    std::cerr << tool << ": " << error.what() << '\n';
    return 1;
  }
  std::cout << "wrote " << target.string() << '\n';
  return 0;
}

}  // namespace parvane
