// SPDX-License-Identifier: MIT
#include "workbook/xlsx/byte_source.h"

#include <cstring>
#include <stdexcept>

namespace parvane {

// Holds the defaults for sources that do not lend, where asking for a loan throws and returning
// one does nothing, together with a read loop and a source over bytes in memory.
LentBytes ByteSource::lend(std::size_t) { throw std::logic_error("this byte source does not lend its bytes"); }

void ByteSource::give_back(const LentBytes&) {}

std::size_t ReadFully(ByteSource& source, char* out, std::size_t capacity, bool& ended, std::exception_ptr& failure) {
  std::size_t n = 0;
  try {
    while (n < capacity) {
      const std::size_t got = source.read(out + n, capacity - n);
      if (got == 0) {
        ended = true;
        break;
      }
      n += got;
    }
  } catch (...) {
    // n still counts the bytes read before the throw, so the caller can use them first.
    failure = std::current_exception();
  }
  return n;
}

std::size_t MemorySource::read(char* out, std::size_t capacity) {
  const std::size_t n = std::min(capacity, rest_.size());
  std::memcpy(out, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace parvane
