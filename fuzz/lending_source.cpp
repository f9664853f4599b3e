// SPDX-License-Identifier: MIT
#include "fuzz/lending_source.h"

#include <algorithm>
#include <cstring>

namespace parvane::fuzz {
namespace {

// Fills a buffer before its first use and again once its last hold is gone.
constexpr char kGone = '#';

}  // namespace

// Keeps a view, so the caller's bytes must outlive the source. A size of 0 is raised to 1, since
// empty buffers would never use up the input.
LendingSource::LendingSource(std::string_view bytes, std::size_t buffer_bytes, std::size_t buffers)
    : rest_(bytes), buffer_bytes_(std::max<std::size_t>(buffer_bytes, 1)), buffers_(std::max<std::size_t>(buffers, 2)) {
  for (Buffer& buffer : buffers_) {
    buffer.bytes.reset(new char[buffer_bytes_ + kLentRoom]);
    std::memset(buffer.bytes.get(), kGone, buffer_bytes_ + kLentRoom);
  }
}

std::size_t LendingSource::read(char* out, std::size_t capacity) {
  if (!take_current()) return 0;
  const Buffer& buffer = buffers_[*current_];
  const std::size_t n = std::min(capacity, buffer.size - offset_);
  std::memcpy(out, buffer.bytes.get() + offset_, n);
  pass(n);
  return n;
}

LentBytes LendingSource::lend(std::size_t most) {
  if (!take_current()) return LentBytes{};
  const std::size_t index = *current_;
  Buffer& buffer = buffers_[index];
  const std::size_t n = std::min(most, buffer.size - offset_);
  // The room counts what follows the stretch: lending 40 bytes from the start of a full 56-byte
  // buffer leaves 16 plus kLentRoom.
  const LentBytes lent{buffer.bytes.get() + offset_, n, buffer.size - offset_ - n + kLentRoom, index};
  {
    std::lock_guard lock(mutex_);
    // Counted before pass, which may drop the reader's own hold; otherwise the count could reach 0
    // and the stretch would be overwritten while lent.
    ++buffer.holds;
  }
  pass(n);
  return lent;
}

void LendingSource::give_back(const LentBytes& lent) { release(lent.buffer); }

bool LendingSource::all_given_back() {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    // The buffer being read from has one hold of its own, which is not a stretch.
    if (buffers_[i].holds > (current_ == i ? 1u : 0u)) return false;
  }
  return true;
}

bool LendingSource::take_current() {
  if (current_) return true;
  if (rest_.empty()) return false;
  std::unique_lock lock(mutex_);
  const auto is_free = [](const Buffer& buffer) { return buffer.holds == 0; };
  // Blocks until a give_back on another thread frees a buffer, if stretches still hold them all.
  freed_.wait(lock, [&] { return std::any_of(buffers_.begin(), buffers_.end(), is_free); });
  const auto index =
      static_cast<std::size_t>(std::find_if(buffers_.begin(), buffers_.end(), is_free) - buffers_.begin());
  Buffer& buffer = buffers_[index];
  buffer.size = std::min(buffer_bytes_, rest_.size());
  // A shorter last fill leaves kGone behind it, because the whole buffer was wiped when it was
  // released.
  std::memcpy(buffer.bytes.get(), rest_.data(), buffer.size);
  rest_.remove_prefix(buffer.size);
  buffer.holds = 1;
  current_ = index;
  offset_ = 0;
  return true;
}

void LendingSource::pass(std::size_t n) {
  offset_ += n;
  if (offset_ < buffers_[*current_].size) return;
  const std::size_t index = *current_;
  // Cleared before the release, so the next call picks a free buffer instead of reading on in this
  // one.
  current_.reset();
  release(index);
}

void LendingSource::release(std::size_t index) {
  {
    std::lock_guard lock(mutex_);
    Buffer& buffer = buffers_[index];
    if (--buffer.holds > 0) return;
    // Wiped under the mutex, so that take_current cannot refill the buffer before the filler is
    // written.
    std::memset(buffer.bytes.get(), kGone, buffer_bytes_ + kLentRoom);
  }
  freed_.notify_all();
}

}  // namespace parvane::fuzz
