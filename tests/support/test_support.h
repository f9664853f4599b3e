// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <set>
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

// The names of the entries of a folder, to show that a failed save left nothing behind.
std::set<std::string> FolderListing(const std::filesystem::path& folder);

// Lowers the largest file size this process may write while it lives, so that a save fails part
// way through even for root; the signal that would end the process becomes an EFBIG error instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace parvane::testing
