// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace parvane {

// A forward-only stream of bytes, read in pieces: the inflated part of a package, or bytes
// already in memory (tests and fuzz targets).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; 0 means the stream has ended (and was read without error).
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
  // Passes over the next `n` bytes as if read; false when the stream ends first. Sources that
  // hold their bytes anyway pass over them without copying.
  virtual bool skip(std::uint64_t n) {
    constexpr std::size_t kScratchBytes = 4096;
    std::array<char, kScratchBytes> scratch;
    while (n > 0) {
      const std::size_t got = read(scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(n, kScratchBytes)));
      if (got == 0) return false;
      n -= got;
    }
    return true;
  }
};

// Bytes the caller keeps alive while the source is read.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* out, std::size_t capacity) override;

 private:
  std::string_view rest_;
};

}  // namespace parvane
