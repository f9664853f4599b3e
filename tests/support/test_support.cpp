// SPDX-License-Identifier: MIT
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace parvane::testing {

// Gives tests their surroundings: folders that clean up after themselves, whole-file reads and
// writes, a place for artifacts and fuzzing seeds, and a way to make large writes fail. TempDir
// and FileSizeLimit change the system in their constructors and undo it in their destructors, so
// their scope decides how long the change lasts. Artifacts and seeds are steered by environment
// variables, read at each call.
TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("parvane-test-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another draw. The destructor deletes path_ with its contents, hence path_ is set only to a
    // folder made here.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have made the folder read-only to provoke a write failure.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ArtifactPath(std::string_view file_name) {
  const char* configured = std::getenv("PARVANE_TEST_OUTPUT");
  std::filesystem::path folder =
      configured ? configured : std::filesystem::temp_directory_path() / "parvane-test-artifacts";
  std::filesystem::create_directories(folder);
  return folder / file_name;
}

namespace {

const char* XlsxSeedFolder() { return std::getenv("PARVANE_XLSX_SEEDS"); }

}  // namespace

void KeepAsXlsxSeed(std::string_view package) {
  // A whole package mutates best when small; the larger ones the tests build are sheets of many
  // rows, whose every row the fuzzer would read at each run.
  constexpr std::size_t kMaxSeedBytes = 64 * 1024;
  const char* folder = XlsxSeedFolder();
  if (!folder || package.size() > kMaxSeedBytes) return;
  // FNV-1a: the same package, built by several tests, is kept once.
  std::uint64_t hash = 14695981039346656037ULL;
  // The cast keeps bytes from 0x80 up in the range 128 to 255. Where char is signed, 0xFF would
  // otherwise widen to all ones and flip the upper bits of the hash too.
  for (const char c : package) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  std::ostringstream name;
  name << "test-" << std::hex << hash << ".xlsx";
  std::filesystem::create_directories(folder);
  WriteFile(std::filesystem::path(folder) / name.str(), package);
}

void KeepAsXlsxSeed(const std::filesystem::path& package_file) {
  // Checked here as well, so that the file is not read when no seed folder is set.
  if (XlsxSeedFolder()) KeepAsXlsxSeed(std::string_view(ReadFile(package_file)));
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::set<std::string> FolderListing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignored before the limit drops, so that no write can meet the lower limit while the signal
  // still ends the process. The destructor goes the other way round: limit first, then handler.
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved_;
  // The hard limit stays as it was, because an unprivileged process may raise its soft limit again
  // only up to the hard one.
  lowered.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, previous_handler_);
}

}  // namespace parvane::testing
