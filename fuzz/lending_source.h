// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "workbook/xlsx/byte_source.h"

namespace parvane::fuzz {

// Bytes lent in place the way the inflating source lends them: from a few buffers of
// `buffer_bytes`, each filled in turn once one is free (lend waits for one to come back), each
// stretch with the rest of its buffer and kLentRoom after it. A buffer is overwritten the moment
// its last stretch comes back, so bytes read after they were given back read wrong.
class LendingSource final : public ByteSource {
 public:
  LendingSource(std::string_view bytes, std::size_t buffer_bytes, std::size_t buffers);

  std::size_t read(char* out, std::size_t capacity) override;
  bool lends() const override { return true; }
  LentBytes lend(std::size_t most) override;
  void give_back(const LentBytes& lent) override;

  // Whether every stretch lent has come back.
  bool all_given_back();

 private:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t holds = 0;  // the stretches lent from it, and 1 while it is the one read from
  };

  bool take_current();
  void pass(std::size_t n);
  void release(std::size_t index);

  std::string_view rest_;
  const std::size_t buffer_bytes_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Buffer> buffers_;  // holds under mutex_
  std::optional<std::size_t> current_;
  std::size_t offset_ = 0;
};

}  // namespace parvane::fuzz
