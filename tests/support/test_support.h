// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Where tests keep what a person may want to look at afterwards (screenshots, rendered charts):
// the build tree's test-artifacts folder, created on demand.
std::filesystem::path ArtifactPath(std::string_view file_name);

void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Where the environment names a folder in PARVANE_XLSX_SEEDS, a copy of each package a test
// builds or writes goes there, named by its content, to seed fuzz_xlsx (fuzz/corpus/README.md).
void KeepAsXlsxSeed(std::string_view package);
void KeepAsXlsxSeed(const std::filesystem::path& package_file);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace parvane::testing
