// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace parvane {

// Bytes behind a path, for a reader that only opens files by name (FreeXL). On Linux an anonymous
// memory file named through /proc/self/fd, so nothing touches the disk; elsewhere, or when that
// fails, a temporary file removed again on destruction.
class MemoryFile {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  int descriptor_ = -1;
  bool temporary_ = false;
  std::filesystem::path path_;
};

}  // namespace parvane
