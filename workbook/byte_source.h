// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace parvane {

// A forward-only stream of bytes, read in pieces: the inflated part of a package, or bytes
// already in memory (tests and fuzz targets).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; 0 means the stream has ended (and was read without error).
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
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
