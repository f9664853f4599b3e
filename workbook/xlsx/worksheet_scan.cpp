// SPDX-License-Identifier: MIT
#include "workbook/xlsx/worksheet_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <span>

#include "workbook/file_error.h"
#include "workbook/processor_count.h"
#include "workbook/xlsx/cell_reference.h"
#include "workbook/xlsx/worksheet_fast_path.h"
#include "workbook/xlsx/worksheet_read_ahead.h"
#include "workbook/xlsx/worksheet_row_builder.h"
#include "workbook/xlsx/worksheet_usual_row.h"
#include "workbook/xlsx/xml_scanner.h"

namespace parvane {
namespace {

using detail::AheadRow;
using detail::Block;
using detail::CellType;
using detail::Fast;
using detail::FastCell;
using detail::FastTag;
using detail::kFastLookahead;
using detail::ReadAhead;
using detail::ReadFastCell;
using detail::ReadFastEndTag;
using detail::ReadFastRowStart;
using detail::ReadUsualRow;
using detail::RowBuilder;
using detail::SkipSpace;

// Bytes the scan reading alone reads on to for a row cut off where its buffer ends: rows of the
// common shape run to a few hundred bytes, and a longer one goes the general way.
constexpr std::size_t kUsualRowRoom = 64 * 1024;
// Rows in a row of another shape after which the scan alone stops trying the usual way.
constexpr std::size_t kMaxUsualMisses = 8;

// The part's first bytes, read before the scan starts, then the rest from the source: a part
// that ends within them is not worth starting workers for. A failure of the source comes where
// it happened, after the bytes before it. It lends its first bytes as a source that lends does.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(ByteSource& source, std::size_t bytes) : source_(source), prefix_(new char[bytes + kLentRoom]) {
    size_ = ReadFully(source_, prefix_.get(), bytes, ended_, failure_);
    if (failure_) ended_ = true;
  }

  // Whether the part ended (or failed) within the first bytes.
  bool whole() const { return ended_; }

  std::size_t read(char* out, std::size_t capacity) override {
    if (offset_ < size_) {
      const std::size_t n = std::min(capacity, size_ - offset_);
      std::memcpy(out, prefix_.get() + offset_, n);
      offset_ += n;
      return n;
    }
    if (failure_) std::rethrow_exception(failure_);
    if (ended_) return 0;
    return source_.read(out, capacity);
  }

  bool lends() const override { return source_.lends(); }

  LentBytes lend(std::size_t most) override {
    if (offset_ < size_) {
      const std::size_t n = std::min(most, size_ - offset_);
      const LentBytes lent{prefix_.get() + offset_, n, size_ - offset_ - n + kLentRoom, kPrefix};
      offset_ += n;
      return lent;
    }
    if (failure_) std::rethrow_exception(failure_);
    if (ended_) return LentBytes{};
    return source_.lend(most);
  }

  void give_back(const LentBytes& lent) override {
    if (lent.buffer != kPrefix) source_.give_back(lent);
  }

 private:
  // The prefix's own name among the source's buffers, which it outlives.
  static constexpr std::size_t kPrefix = std::numeric_limits<std::size_t>::max();

  ByteSource& source_;
  std::unique_ptr<char[]> prefix_;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
  bool ended_ = false;
  std::exception_ptr failure_;
};

class WorksheetReader {
 public:
  WorksheetReader(ByteSource& source, ReadAhead* ahead, const SharedStrings& strings, DateSystem dates,
                  std::size_t limit, const RowHandler& on_row, const std::filesystem::path& file,
                  const std::string& part)
      : scanner_(source, file, part),
        direct_(scanner_.direct()),
        ahead_(ahead),
        on_row_(on_row),
        builder_(strings, dates, limit, file, part) {}

  SheetExtent read() {
    if (scanner_.next() != XmlScanner::Token::StartElement) scanner_.fail("not a worksheet");
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::End) break;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.depth() == 2 && scanner_.local_name() == "sheetData") {
        read_sheet_data();
      } else {
        scanner_.skip_element();
      }
    }
    return SheetExtent{next_row_, widest_};
  }

 private:
  // Takes white space between elements: the tokenizer would hand it out as text the reader
  // passes over.
  void skip_space() {
    for (;;) {
      const std::string_view view = direct_.buffered();
      std::size_t n = 0;
      while (n < view.size() && IsXmlSpace(view[n])) ++n;
      direct_.take(n);
      if (n < view.size() || !direct_.ensure(1)) return;
    }
  }

  // Runs `read` over what is buffered, reading more while it is cut off short of the lookahead.
  template <typename Read>
  bool attempt(Read&& read) {
    for (;;) {
      const std::string_view view = direct_.buffered();
      const Fast result = read(view);
      if (result == Fast::Done) return true;
      if (result == Fast::Unknown || view.size() >= kFastLookahead || !direct_.ensure(view.size() + 1)) return false;
    }
  }

  void read_sheet_data() {
    const std::size_t depth = scanner_.depth();
    for (;;) {
      skip_space();
      if (ahead_row()) continue;
      if (usual_rows()) continue;
      if (fast_row()) continue;
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) return;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "row") {
        const XmlAttribute* r = scanner_.attribute("r");
        begin_row(r ? &r->value : nullptr);
        read_row_cells();
      } else {
        scanner_.skip_element();
      }
    }
  }

  // Takes the row a worker read ahead from here, if there is one; a row out of order is left
  // to the scan, which names the problem.
  bool ahead_row() {
    if (!ahead_ || direct_.buffered().empty()) return false;
    Block* block = nullptr;
    const AheadRow* row = ahead_->row_at(direct_.offset(), block);
    if (!row || row->index < next_row_) return false;
    const std::uint64_t start = row->start;
    std::uint64_t end = take(*row, *block);
    // The rows after it with only white space between are where the scan would stand next.
    std::size_t next = block->next_row + 1;
    while (next < block->rows.size() && block->rows[next].after_space && block->rows[next].index >= next_row_) {
      end = take(block->rows[next], *block);
      ++next;
    }
    block->next_row = next;
    direct_.skip(end - start);
    return true;
  }

  std::uint64_t take(const AheadRow& row, const Block& block) {
    for (std::uint64_t gap = next_row_; gap < row.index; ++gap) on_row_(RowView{static_cast<std::size_t>(gap), {}});
    on_row_(RowView{row.index, std::span<const CellView>(block.cells.data() + row.first_cell, row.cell_count)});
    widest_ = std::max(widest_, row.width);
    next_row_ = std::uint64_t{row.index} + 1;
    return row.end;
  }

  // Reads the rows of the common shape that come next, each whole, as the workers read rows ahead:
  // where none do, the scan's own pace is the whole scan's. A row of any other shape, out of order
  // or failing a check is left to the tokenizer, which names the problem. Where rows keep taking
  // another shape, the tokenizer reads on alone: reading each row twice costs more than this saves.
  bool usual_rows() {
    if (ahead_ || !detail::usual_rows_read_whole || usual_misses_ >= kMaxUsualMisses ||
        direct_.offset() == usual_left_at_) {
      return false;
    }
    bool read = false;
    bool read_on = false;
    for (;;) {
      const std::string_view view = direct_.buffered();
      const char* start = view.data();
      const char* stop = start + view.size();
      const char* p = view.empty() ? stop : SkipSpace(start, stop);
      const char* end = nullptr;
      if (p < stop) {
        try {
          end = ReadUsualRow(p, stop, builder_);
        } catch (const FileError&) {
          end = nullptr;
        }
      }
      direct_.take(static_cast<std::size_t>(p - start));
      if (!end && !read_on && stop - p < static_cast<std::ptrdiff_t>(kUsualRowRoom) && buffer_more()) {
        // A row cut off where the buffer ends is tried once more with the rest of it read.
        read_on = true;
        continue;
      }
      if (!end || builder_.row() < next_row_) {
        usual_left_at_ = direct_.offset();
        ++usual_misses_;
        return read;
      }
      for (std::uint64_t gap = next_row_; gap < builder_.row(); ++gap) {
        on_row_(RowView{static_cast<std::size_t>(gap), {}});
      }
      finish_row();
      direct_.take(static_cast<std::size_t>(end - p));
      usual_misses_ = 0;
      read = true;
      read_on = false;
    }
  }

  // Reads on until a row's room is buffered; false when nothing more came. A failure of the
  // source is left to the tokenizer, which meets it again where it needs the bytes.
  bool buffer_more() {
    const std::size_t before = direct_.buffered().size();
    try {
      direct_.ensure(kUsualRowRoom);
    } catch (...) {
      return false;
    }
    return direct_.buffered().size() > before;
  }

  bool fast_row() {
    FastTag tag;
    std::size_t bytes = 0;
    if (!attempt([&](std::string_view view) { return ReadFastRowStart(view, tag, bytes); })) return false;
    begin_row(tag.r);
    if (tag.empty) {
      direct_.take(bytes);
      finish_row();
    } else {
      direct_.take_start_tag(bytes, std::string_view("row").size());
      read_row_cells();
    }
    return true;
  }

  void begin_row(const std::string_view* r) {
    std::uint64_t index = next_row_;
    if (r) {
      const auto number = ParseRowNumber(*r);
      if (!number || *number == 0) scanner_.fail("bad row number '" + std::string(*r) + "'");
      if (*number > kSheetRows) scanner_.fail("row " + std::string(*r) + " is beyond row 1048576");
      index = *number - 1;
      if (index < next_row_) {
        builder_.fail_at("row " + std::to_string(index + 1), "the row comes after row " + std::to_string(next_row_));
      }
    } else if (index >= kSheetRows) {
      scanner_.fail("more than 1048576 rows");
    }
    for (std::uint64_t gap = next_row_; gap < index; ++gap) on_row_(RowView{static_cast<std::size_t>(gap), {}});
    builder_.start(static_cast<std::uint32_t>(index));
  }

  // The cells of the row just started, up to and including its end tag.
  void read_row_cells() {
    const std::size_t depth = scanner_.depth();
    for (;;) {
      skip_space();
      if (fast_cell()) continue;
      if (fast_row_end()) break;
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      if (scanner_.local_name() == "c") {
        read_cell();
      } else {
        scanner_.skip_element();
      }
    }
    finish_row();
  }

  bool fast_row_end() {
    std::size_t bytes = 0;
    const std::string_view name = direct_.open_name();
    if (!attempt([&](std::string_view view) { return ReadFastEndTag(view, name, bytes); })) return false;
    direct_.take_end_tag(bytes);
    return true;
  }

  void finish_row() {
    on_row_(RowView{builder_.row(), builder_.finish()});
    widest_ = std::max(widest_, builder_.width());
    next_row_ = std::uint64_t{builder_.row()} + 1;
  }

  bool fast_cell() {
    const std::string_view view = direct_.buffered();
    if (const char* end = builder_.read_usual_cell(view.data(), view.data() + view.size())) {
      direct_.take(static_cast<std::size_t>(end - view.data()));
      return true;
    }
    FastCell cell;
    if (!attempt([&](std::string_view view) { return ReadFastCell(view, cell); })) return false;
    CellType type = CellType::Number;
    const std::uint32_t column = builder_.begin_cell(cell.tag.r, cell.tag.t, type);
    if (cell.value && column < builder_.limit()) builder_.store(column, type, *cell.value);
    direct_.take(cell.bytes);
    return true;
  }

  void read_cell() {
    const XmlAttribute* r = scanner_.attribute("r");
    const XmlAttribute* t = scanner_.attribute("t");
    CellType type = CellType::Number;
    const std::uint32_t column = builder_.begin_cell(r ? &r->value : nullptr, t ? &t->value : nullptr, type);

    const bool kept = column < builder_.limit();
    const std::size_t depth = scanner_.depth();
    for (;;) {
      const XmlScanner::Token token = scanner_.next();
      if (token == XmlScanner::Token::EndElement && scanner_.depth() < depth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      const std::string_view name = scanner_.local_name();
      if (name == "v") {
        const std::string_view text = scanner_.element_text();
        if (kept) builder_.store(column, type, text);
      } else if (name == "is") {
        inline_.clear();
        ReadStringItem(scanner_, inline_);
        if (kept && type == CellType::Inline) builder_.store(column, CellType::Inline, inline_);
      } else {
        scanner_.skip_element();
      }
    }
  }

  XmlScanner scanner_;
  XmlScanner::Direct direct_;
  ReadAhead* ahead_;
  const RowHandler& on_row_;
  RowBuilder builder_;
  std::size_t widest_ = 0;
  std::uint64_t next_row_ = 0;
  std::string inline_;
  // Where usual_rows() last left a row to the tokenizer, and how many rows in a row it left.
  std::uint64_t usual_left_at_ = std::numeric_limits<std::uint64_t>::max();
  std::size_t usual_misses_ = 0;
};

}  // namespace

ScanThreads ScanThreadsFor(std::size_t processors) {
  // Two threads are busy already (the caller's scan and the inflating one); three workers keep
  // a scan at the pace of inflating also on a pretty-printed sheet (each reads a byte in under a
  // nanosecond, where inflating delivers one in half of that), and more only contend for the
  // memory and the caches inflating needs: five took a tenth to a quarter more processor time,
  // and were slower in nine of twelve comparisons at eight and fifteen processors.
  constexpr std::size_t kBusyThreads = 2;
  constexpr std::size_t kMaxWorkers = 3;
  // The blocks in flight (four per worker and two more) come to 5.5 MiB: they stay in the
  // cache the inflating thread shares, where 1 MiB blocks spilled to memory and slowed
  // inflating, the pace of the whole scan, by a tenth.
  constexpr std::size_t kBlockBytes = 256 * 1024;
  // A row of the common shape runs to a few hundred bytes; 64 KiB lets rows hundreds of cells
  // wide cross a block's end and still be read ahead.
  constexpr std::size_t kOverlapBytes = 64 * 1024;
  // On two to four processors two workers beat none, one, three and more (the scan and inflating
  // then take turns with them, which still spreads the parse), measured at the search window; on
  // two, none also when inflating sums what it unpacks, the scan's pace then. On one, the scan
  // reads alone, each row as a worker would, and beat two workers taking turns with it: the
  // two-word search 0.44 against 0.49 s, the empty one 0.51 against 0.55 s, the pretty copy's
  // 0.77 against 0.89 s (medians of eleven in turns).
  constexpr std::size_t kFewWorkers = 2;
  constexpr std::size_t kFewProcessors = 4;
  std::size_t workers = std::min(processors - std::min(processors, kBusyThreads), kMaxWorkers);
  if (processors <= kFewProcessors) workers = processors <= 1 ? 0 : kFewWorkers;
  // With few processors the search is bound by its work, and copying the sheet into blocks was
  // a twelfth of it. With more, inflating sets the pace: a chunk copied out goes straight back to
  // be filled while it is still in the cache, where one read in place is held until the workers
  // are done with it (the pretty copy on fifteen processors: 0.35 against 0.36 to 0.38 s).
  const bool in_place = processors <= kFewProcessors;
  return ScanThreads{workers, kBlockBytes, kOverlapBytes, in_place};
}

ScanThreads DefaultScanThreads() { return ScanThreadsFor(UsableProcessors()); }

SheetExtent ScanWorksheet(ByteSource& source, const SharedStrings& strings, DateSystem dates, std::size_t column_limit,
                          const RowHandler& on_row, const std::filesystem::path& file, const std::string& part,
                          const ScanThreads& threads) {
  const std::size_t limit = std::min<std::size_t>(column_limit, kSheetColumns);
  if (threads.workers == 0) {
    WorksheetReader reader(source, nullptr, strings, dates, limit, on_row, file, part);
    return reader.read();
  }
  PrefixedSource prefixed(source, std::max<std::size_t>(threads.block_bytes, 1));
  if (prefixed.whole()) {
    WorksheetReader reader(prefixed, nullptr, strings, dates, limit, on_row, file, part);
    return reader.read();
  }
  ReadAhead ahead(prefixed, strings, dates, limit, file, part, threads);
  WorksheetReader reader(ahead, &ahead, strings, dates, limit, on_row, file, part);
  return reader.read();
}

SheetExtent ScanWorksheetXml(std::string_view xml, const SharedStrings& strings, std::size_t column_limit,
                             const RowHandler& on_row, const ScanThreads& threads) {
  MemorySource source(xml);
  return ScanWorksheet(source, strings, DateSystem::From1900, column_limit, on_row, "", "xl/worksheets/sheet1.xml",
                       threads);
}

}  // namespace parvane
