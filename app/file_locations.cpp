// SPDX-License-Identifier: MIT
#include "app/file_locations.h"

namespace parvane {

// Builds the program's fixed file paths by joining names to one root, without checking that they
// exist.
FileLocations FileLocations::In(const std::filesystem::path& root) {
  return FileLocations{
      root,
      root / "Salaries.xlsx",
      root / "Inflation_CPI.xls",
      root / "Output" / "data.xls",
      root / "Icon" / "Iconsmind-Outline-Coins.ico",
  };
}

}  // namespace parvane
