// SPDX-License-Identifier: MIT
#include "workbook/xlsx/worksheet_read_ahead.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "workbook/file_error.h"
#include "workbook/xlsx/worksheet_fast_path.h"
#include "workbook/xlsx/worksheet_usual_row.h"
#include "workbook/xlsx/xml_scanner.h"

namespace parvane::detail {
namespace {

// The first "<row" that starts an element at or after p, or `stop`.
const char* FindRowStart(const char* p, const char* own_end, const char* stop) {
  constexpr std::string_view kRow = "<row";
  while (p < own_end) {
    // Mostly p is there already, past the row before and the white space after it: no search.
    if (*p != '<') {
      const void* hit = std::memchr(p, '<', static_cast<std::size_t>(own_end - p));
      if (!hit) return stop;
      p = static_cast<const char*>(hit);
    }
    const std::string_view view(p, static_cast<std::size_t>(stop - p));
    if (view.size() > kRow.size() && StartsElement(view, "row")) return p;
    ++p;
  }
  return stop;
}

// Room in the block for the next row's cells, which the builder writes there: copying each row
// from the builder's own cells, and emptying those before each row, cost a search 2.5 % of its
// instructions.
CellView* RoomForRow(Block& block, std::size_t limit) {
  const std::size_t needed = block.cells_used + limit;
  if (block.cells.size() < needed) block.cells.resize(std::max(needed, 2 * block.cells.size()));
  return block.cells.data() + block.cells_used;
}

// Keeps the row the builder holds, read from p up to q, with the block's rows read ahead.
void KeepRow(const char* p, const char* q, bool after_space, RowBuilder& builder, Block& block) {
  const std::span<const CellView> cells = builder.finish();
  const std::size_t first = block.cells_used;
  block.cells_used += cells.size();
  for (const ArenaText& t : builder.arena_texts())
    block.texts.push_back(ArenaText{first + t.cell, block.arena.size() + t.offset, t.length});
  block.arena.append(builder.arena());
  block.rows.push_back(AheadRow{block.start + static_cast<std::uint64_t>(p - block.data()),
                                block.start + static_cast<std::uint64_t>(q - block.data()), after_space, builder.row(),
                                builder.width(), first, cells.size()});
}

// Reads the row at p as the scan would and keeps it; nullptr when it is not a row of the common
// shape or fails a check (the scan then reads it itself and names the problem).
const char* ReadRowAhead(const char* p, const char* stop, bool after_space, RowBuilder& builder, Block& block) {
  builder.write_cells_to(RoomForRow(block, builder.limit()));
  const char* q = ReadUsualRow(p, stop, builder);
  if (q) KeepRow(p, q, after_space, builder, block);
  return q;
}

}  // namespace

void ReadBlockAhead(Block& block, RowBuilder& builder) {
  const char* base = block.data();
  const char* own_end = base + block.own;
  const char* stop = base + block.size;
  const char* p = FindRowStart(base, own_end, stop);
  // Past the last row read ahead and the white space after it; nullptr where that row failed.
  const char* after_last = nullptr;
  while (p < own_end) {
    const char* end = nullptr;
    try {
      end = ReadRowAhead(p, stop, after_last == p, builder, block);
    } catch (const FileError&) {
      end = nullptr;
    }
    after_last = end ? SkipSpace(end, stop) : nullptr;
    p = FindRowStart(end ? after_last : p + 1, own_end, stop);
  }
  for (const ArenaText& t : block.texts)
    block.cells[t.cell].text = std::string_view(block.arena).substr(t.offset, t.length);
}

namespace {

// What read() hands the scan at once: the scan mostly skips rows read ahead, and bytes it
// skips unread are never copied. Right after a skip it mostly needs only to see that a row read
// ahead starts there, so it is handed a little first, and more at each read after.
constexpr std::size_t kScanReadBytes = 64 * 1024;
constexpr std::size_t kScanFirstReadBytes = 512;

// Lends what a source reads into buffers of this one's, each with `room` after it: for a source
// that does not lend, or blocks that are to be copies (ScanThreads::in_place). Buffers given back
// are used again: fresh memory costs a page fault per 4 KiB. A failure of the source comes at the
// next lend, after the bytes before it.
class CopyingLender final : public ByteSource {
 public:
  CopyingLender(ByteSource& source, std::size_t buffer_bytes, std::size_t room)
      : source_(source), buffer_bytes_(buffer_bytes), room_(room) {}

  std::size_t read(char* out, std::size_t capacity) override { return source_.read(out, capacity); }
  bool lends() const override { return true; }

  LentBytes lend(std::size_t most) override {
    if (failure_) std::rethrow_exception(failure_);
    if (ended_) return LentBytes{};
    const std::size_t index = free_buffer();
    char* buffer = buffers_[index].get();
    const std::size_t n = ReadFully(source_, buffer, std::min(most, buffer_bytes_), ended_, failure_);
    if (n == 0) {
      give_back(LentBytes{buffer, 0, 0, index});
      if (failure_) std::rethrow_exception(failure_);
      return LentBytes{};
    }
    return LentBytes{buffer, n, room_, index};
  }

  void give_back(const LentBytes& lent) override {
    std::lock_guard lock(mutex_);
    free_.push_back(lent.buffer);
  }

 private:
  std::size_t free_buffer() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      const std::size_t index = free_.back();
      free_.pop_back();
      return index;
    }
    buffers_.emplace_back(new char[buffer_bytes_ + room_]);
    return buffers_.size() - 1;
  }

  ByteSource& source_;
  const std::size_t buffer_bytes_;
  const std::size_t room_;
  std::exception_ptr failure_;
  bool ended_ = false;
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> buffers_;  // under mutex_
  std::vector<std::size_t> free_;                 // under mutex_
};

}  // namespace

ReadAhead::ReadAhead(ByteSource& source, const SharedStrings& strings, DateSystem dates, std::size_t limit,
                     const std::filesystem::path& file, const std::string& part, const ScanThreads& threads)
    : copied_(source.lends() && threads.in_place
                  ? nullptr
                  : std::make_unique<CopyingLender>(source, std::max<std::size_t>(threads.block_bytes, 1),
                                                    std::max<std::size_t>(threads.overlap_bytes, 1))),
      source_(copied_ ? *copied_ : source),
      block_bytes_(std::max<std::size_t>(threads.block_bytes, 1)),
      overlap_bytes_(std::max<std::size_t>(threads.overlap_bytes, 1)),
      window_(4 * threads.workers + 2),
      next_read_bytes_(kScanReadBytes) {
  for (std::size_t i = 0; i < threads.workers; ++i) {
    builders_.push_back(std::make_unique<RowBuilder>(strings, dates, limit, file, part));
  }
  for (std::size_t i = 0; i < threads.workers; ++i) workers_.emplace_back([this, i] { work(*builders_[i]); });
  loader_ = std::thread([this] { load(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  for_workers_.notify_all();
  for_loader_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  {
    // What is lent goes back before the source goes. The loader may be waiting for the source
    // to fill a buffer of its own, which these free; it gives back its own block itself.
    std::lock_guard lock(mutex_);
    for (const std::unique_ptr<Block>& block : blocks_) {
      if (block.get() != awaiting_overlap_) return_bytes(*block);
    }
  }
  loader_.join();
}

std::size_t ReadAhead::read(char* out, std::size_t capacity) {
  Block* block = reading();
  if (!block) return 0;
  const std::size_t n = std::min({capacity, next_read_bytes_, block->own - read_offset_});
  std::memcpy(out, block->data() + read_offset_, n);
  advance(n);
  next_read_bytes_ = std::min(2 * next_read_bytes_, kScanReadBytes);
  return n;
}

bool ReadAhead::skip(std::uint64_t n) {
  next_read_bytes_ = kScanFirstReadBytes;
  while (n > 0) {
    Block* block = reading();
    if (!block) return false;
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, block->own - read_offset_));
    advance(step);
    n -= step;
  }
  return true;
}

const AheadRow* ReadAhead::row_at(std::uint64_t offset, Block*& holder) {
  std::unique_lock lock(mutex_);
  release_before(offset, lock);
  Block* block = nullptr;
  for (const std::unique_ptr<Block>& b : blocks_) {
    if (offset < b->start) break;
    if (offset < b->start + b->own) {
      block = b.get();
      break;
    }
  }
  if (!block) return nullptr;
  for_scan_.wait(lock, [block] { return block->done; });
  lock.unlock();
  while (block->next_row < block->rows.size() && block->rows[block->next_row].start < offset) ++block->next_row;
  if (block->next_row == block->rows.size() || block->rows[block->next_row].start != offset) return nullptr;
  holder = block;
  return &block->rows[block->next_row];
}

Block* ReadAhead::reading() {
  std::unique_lock lock(mutex_);
  for_scan_.wait(lock, [this] { return read_block_ < blocks_.size() || ended_; });
  if (read_block_ < blocks_.size()) return blocks_[read_block_].get();
  if (failure_) std::rethrow_exception(failure_);
  return nullptr;
}

void ReadAhead::advance(std::size_t n) {
  read_offset_ += n;
  read_total_ += n;
  std::unique_lock lock(mutex_);
  if (read_offset_ == blocks_[read_block_]->own) {
    blocks_[read_block_]->passed = true;
    settle(*blocks_[read_block_]);
    ++read_block_;
    read_offset_ = 0;
    // The scan stands at most one buffer behind what it read.
    if (read_total_ > kMaxXmlTokenBytes) release_before(read_total_ - kMaxXmlTokenBytes, lock);
    lock.unlock();
    for_loader_.notify_one();
  }
}

void ReadAhead::release_before(std::uint64_t offset, std::unique_lock<std::mutex>& lock) {
  while (read_block_ > 0 && blocks_.front()->start + blocks_.front()->own <= offset) {
    Block* front = blocks_.front().get();
    for_scan_.wait(lock, [front] { return front->done; });
    return_bytes(*front);
    spare_.push_back(std::move(blocks_.front()));
    blocks_.pop_front();
    --read_block_;
  }
}

void ReadAhead::settle(Block& block) {
  if (block.done && block.passed) return_bytes(block);
}

void ReadAhead::return_bytes(Block& block) {
  if (!block.lent.data) return;
  source_.give_back(block.lent);
  block.lent = LentBytes{};
}

void ReadAhead::load() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      for_loader_.wait(lock, [this] { return stop_ || blocks_.size() - read_block_ < window_; });
      if (stop_) {
        if (awaiting_overlap_) return_bytes(*awaiting_overlap_);
        return;
      }
    }
    std::unique_ptr<Block> block = take_block();
    std::exception_ptr failure;
    const std::size_t n = fill_block(*block, failure);
    // Only this thread changes awaiting_overlap_, so it reads it without the lock.
    if (Block* before = awaiting_overlap_) {
      // Back to back in one buffer of the source, the next block's start is there already.
      const std::size_t overlap = std::min({overlap_bytes_, n, before->lent.room});
      char* after = before->data() + before->size;
      if (overlap > 0 && after != block->data()) std::memcpy(after, block->data(), overlap);
      before->size += overlap;
    }
    const bool last = n == 0 || failure;
    if (!publish(std::move(block), last, failure) || last) return;
  }
}

std::unique_ptr<Block> ReadAhead::take_block() {
  // Blocks passed are used again, with the memory of their rows.
  std::unique_ptr<Block> block;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!block) return std::make_unique<Block>();
  block->clear_rows();
  return block;
}

std::size_t ReadAhead::fill_block(Block& block, std::exception_ptr& failure) {
  block.lent = LentBytes{};
  try {
    block.lent = source_.lend(block_bytes_);
  } catch (...) {
    failure = std::current_exception();
  }
  block.start = loaded_bytes_;
  block.own = block.lent.size;
  block.size = block.lent.size;
  loaded_bytes_ += block.lent.size;
  return block.lent.size;
}

bool ReadAhead::publish(std::unique_ptr<Block> block, bool last, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    Block* before = awaiting_overlap_;
    if (stop_) {
      // The scan has gone: what the workers would read is given back instead.
      return_bytes(*block);
      if (before) return_bytes(*before);
      return false;
    }
    // The block before is complete now that the start of this one is after it.
    if (before) waiting_.push_back(before);
    awaiting_overlap_ = nullptr;
    if (block->own > 0) {
      Block* published = block.get();
      blocks_.push_back(std::move(block));
      if (last) {
        waiting_.push_back(published);
      } else {
        awaiting_overlap_ = published;
      }
    }
    if (last) {
      failure_ = failure;
      ended_ = true;
    }
  }
  for_scan_.notify_one();
  // Two blocks at the end, at most one otherwise.
  if (last) {
    for_workers_.notify_all();
  } else {
    for_workers_.notify_one();
  }
  return true;
}

void ReadAhead::work(RowBuilder& builder) {
  for (;;) {
    Block* block = nullptr;
    {
      std::unique_lock lock(mutex_);
      for_workers_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (stop_) return;
      block = waiting_.front();
      waiting_.pop_front();
    }
    try {
      ReadBlockAhead(*block, builder);
    } catch (...) {
      // Out of memory or the like: the scan reads the block itself.
      block->rows.clear();
    }
    {
      std::lock_guard lock(mutex_);
      block->done = true;
      settle(*block);
    }
    for_scan_.notify_one();
  }
}

}  // namespace parvane::detail
