// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace parvane {

// Where the program finds its files: all fixed at start-up relative to the program's folder.
struct FileLocations {
  std::filesystem::path root;
  std::filesystem::path Salaries_File;
  std::filesystem::path Inflation_CPI_File;
  std::filesystem::path output;
  std::filesystem::path iconpath;

  static FileLocations In(const std::filesystem::path& root);
};

}  // namespace parvane
