// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "workbook/cell_value.h"
#include "workbook/xlsx/byte_source.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_row_builder.h"
#include "workbook/xlsx/worksheet_scan.h"

namespace parvane::detail {

// A row a worker read ahead: where it lies in the part, and its cells in its block.
struct AheadRow {
  std::uint64_t start;  // offset of its '<' in the part
  std::uint64_t end;    // just past its end tag
  bool after_space;     // only white space lies between the row before it in the block and it
  std::uint32_t index;
  std::size_t width;
  std::size_t first_cell;
  std::size_t cell_count;
};

// A stretch of the part, lent by the source where it holds it, with the start of the next one
// after it (copied there, or there already) so that a row begun in this block can be read to its
// end, and the rows a worker read ahead in it. The rows' texts live in the block's arena or in
// the shared strings, never in its bytes, so the bytes go back to the source once the workers
// are done with them and read() has passed them; the rows stay until the scan passes them too.
struct Block {
  std::uint64_t start = 0;
  std::size_t own = 0;   // bytes of this block proper
  std::size_t size = 0;  // with the overlap after them
  LentBytes lent;        // its bytes, while it holds them
  std::vector<AheadRow> rows;
  // The rows' cells are the first cells_used; the rest is room kept for the next row, whose
  // builder writes its cells there.
  std::vector<CellView> cells;
  std::size_t cells_used = 0;
  std::string arena;
  std::vector<ArenaText> texts;
  std::size_t next_row = 0;  // the first row the scan has not passed
  bool done = false;         // under ReadAhead::mutex_
  bool passed = false;       // by read(); under ReadAhead::mutex_

  char* data() const { return lent.data; }

  // Forgets the rows read ahead, keeping the memory, for the block to be filled again.
  void clear_rows() {
    rows.clear();
    cells_used = 0;
    arena.clear();
    texts.clear();
    next_row = 0;
    done = false;
    passed = false;
  }
};

// Reads ahead every row of the common shape that starts in the block, as a worker does.
void ReadBlockAhead(Block& block, RowBuilder& builder);

// Feeds the scan the part as it comes while workers read its rows ahead, block by block. The
// scan still goes through the part in order and takes a row read ahead only where it stands
// exactly at that row's start between rows, so anything the workers misjudge (a row inside a
// comment, say) is simply never used.
class ReadAhead final : public ByteSource {
 public:
  ReadAhead(ByteSource& source, const SharedStrings& strings, DateSystem dates, std::size_t limit,
            const std::filesystem::path& file, const std::string& part, const ScanThreads& threads);
  ~ReadAhead() override;

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t read(char* out, std::size_t capacity) override;
  bool skip(std::uint64_t n) override;

  // The row read ahead that starts exactly at `offset` (the scan's place between rows), or
  // nullptr; with the block that holds its cells.
  const AheadRow* row_at(std::uint64_t offset, Block*& holder);

 private:
  // The block read() is in, once loaded; nullptr at the end. Rethrows a failure of the source
  // where it happened.
  Block* reading();
  void advance(std::size_t n);
  // Drops blocks that end before `offset` and read() is past; one still being read ahead is
  // waited for.
  void release_before(std::uint64_t offset, std::unique_lock<std::mutex>& lock);
  // The loader's thread: reads the part block by block a window ahead of read(); each block
  // goes to the workers once the start of the next is copied after it.
  void load();
  // A block to fill: one the scan has passed, cleared, or a new one.
  std::unique_ptr<Block> take_block();
  // Borrows the block's own bytes from the source; a failure is kept for the scan to meet where
  // it happened. Returns the bytes borrowed.
  std::size_t fill_block(Block& block, std::exception_ptr& failure);
  // Gives the block's bytes back once nothing reads them any more.
  void settle(Block& block);
  void return_bytes(Block& block);
  // Hands the block awaiting its overlap to the workers and `block` (when it holds bytes) to
  // read(); the last block goes to the workers at once, and the end (or failure) is marked. False,
  // with both given back, once the scan has stopped.
  bool publish(std::unique_ptr<Block> block, bool last, std::exception_ptr failure);
  void work(RowBuilder& builder);

  // The source, or where it is read into buffers that are then lent: a source that does not lend,
  // or blocks that are to be copies.
  std::unique_ptr<ByteSource> copied_;
  ByteSource& source_;
  const std::size_t block_bytes_;
  const std::size_t overlap_bytes_;
  const std::size_t window_;  // blocks loaded ahead of read(): four per worker, and one more each side
  std::vector<std::unique_ptr<RowBuilder>> builders_;

  std::mutex mutex_;
  // Each waits for its own: a change wakes only the thread that waits for it.
  std::condition_variable for_scan_;     // a block loaded or read ahead, the end
  std::condition_variable for_workers_;  // a block to read ahead, the stop
  std::condition_variable for_loader_;   // room in the window, the stop
  // Under mutex_:
  std::deque<std::unique_ptr<Block>> blocks_;
  std::size_t read_block_ = 0;
  std::deque<Block*> waiting_;
  std::vector<std::unique_ptr<Block>> spare_;
  // The loader's last block, until the next block's start is after it; written by the loader only.
  Block* awaiting_overlap_ = nullptr;
  bool ended_ = false;
  std::exception_ptr failure_;
  bool stop_ = false;

  // The loader's own:
  std::uint64_t loaded_bytes_ = 0;
  // read()'s own:
  std::size_t read_offset_ = 0;
  std::uint64_t read_total_ = 0;
  std::size_t next_read_bytes_;  // the most the next read() hands over

  std::vector<std::thread> workers_;
  std::thread loader_;
};

}  // namespace parvane::detail
