// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace parvane {

// Room a source that lends its bytes leaves after every stretch it lends: a reader may copy the
// start of the next stretch there, so that what crosses the end reads as one piece.
inline constexpr std::size_t kLentRoom = 64 * 1024;

// Bytes lent where a source holds them, with `room` bytes after them the borrower may write.
// Where two stretches lie back to back in one buffer, the room after the first is the second.
struct LentBytes {
  char* data = nullptr;
  std::size_t size = 0;  // 0: the source has ended
  std::size_t room = 0;
  std::size_t buffer = 0;  // which of the source's buffers, for give_back
};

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

  // Whether lend() hands out bytes in place: sources that hold what they produce in buffers of
  // their own, which a reader then need not copy.
  virtual bool lends() const { return false; }
  // The next bytes in place, at most `most` of them; size 0 at the end. Throws as read() does.
  // Each stretch lent goes back by give_back, in any order, from any thread, before the source
  // is destroyed. Only where lends(); read() and lend() may take turns.
  virtual LentBytes lend(std::size_t most);
  virtual void give_back(const LentBytes& lent);
};

// Reads until `capacity` bytes are in, the source ends (`ended` is set) or it fails (`failure`
// keeps what it threw, for the caller to meet after the bytes before it). Returns the bytes read.
std::size_t ReadFully(ByteSource& source, char* out, std::size_t capacity, bool& ended, std::exception_ptr& failure);

// Bytes the caller keeps alive while the source is read.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* out, std::size_t capacity) override;

 private:
  std::string_view rest_;
};

}  // namespace parvane
