// SPDX-License-Identifier: MIT
#include "workbook/xlsx/byte_source.h"

#include <cstring>
#include <stdexcept>

namespace parvane {

LentBytes ByteSource::lend(std::size_t) { throw std::logic_error("this byte source does not lend its bytes"); }

void ByteSource::give_back(const LentBytes&) {}

std::size_t MemorySource::read(char* out, std::size_t capacity) {
  const std::size_t n = std::min(capacity, rest_.size());
  std::memcpy(out, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace parvane
