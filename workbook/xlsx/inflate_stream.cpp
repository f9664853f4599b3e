// SPDX-License-Identifier: MIT
#include "workbook/xlsx/inflate_stream.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "workbook/file_error.h"

namespace parvane {
namespace {

// Raw bytes fetched from libzip at a time: large enough that the call overhead vanishes,
// small enough to stay in the cache next to ISA-L's tables.
constexpr std::size_t kRawChunkBytes = 256 * 1024;
// What the worker hands over at once, and how many such chunks it may run ahead: 8 x 1 MiB
// keeps the parser fed across uneven deflate blocks while memory stays flat, and lets a sheet
// inflate on while the shared strings are parsed (about 10 ms for a table of 2.75 MB).
// Smaller chunks cost more in hand-overs than they save in cache.
constexpr std::size_t kAheadChunkBytes = 1024 * 1024;
constexpr std::size_t kAheadChunks = 8;

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  if (bytes > 0 && bytes % (kMiB * 1024) == 0) return std::to_string(bytes / (kMiB * 1024)) + " GiB";
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

// Whether the inflating thread also sums what it unpacks. With a worker inflating ahead, the
// reader sums each chunk as it takes it: inflating sets the pace of a scan wherever the parse is
// spread over processors enough, and the sum was an eighth of its time.
enum class Summing { WhileInflating, ByTheReader };

// Inflates in the calling thread; used directly or by the worker.
struct InflateStream::Inflater {
  Inflater(const ZipPackage& package, const ZipMember& zip_member, std::uint64_t bound, Summing how)
      : file(package.file()),
        member(zip_member),
        max_bytes(bound),
        limit(std::min(bound, zip_member.size)),
        summing(how),
        raw(package.open_raw(zip_member)),
        input(kRawChunkBytes) {
    if (member.deflated) {
      state = std::make_unique<inflate_state>();
      isal_inflate_init(state.get());
      state->crc_flag = summing == Summing::WhileInflating ? ISAL_GZIP_NO_HDR : ISAL_DEFLATE;
    }
  }

  [[noreturn]] void fail(const std::string& problem) const { throw ReadError(file, member.name, problem); }

  // At most one byte past the limit is asked for, so a member that outgrows its declared size
  // fails right there instead of after unpacking all it holds.
  std::size_t room(std::size_t capacity) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(capacity, limit - total + 1));
  }

  void count(std::size_t produced) {
    total += produced;
    if (total <= limit) return;
    if (limit == max_bytes) fail("the part is larger than " + SizeText(max_bytes) + " when unpacked");
    fail("the part unpacks to more than the " + SizeText(member.size) + " its zip headers declare");
  }

  void check_end(std::uint32_t crc) const {
    if (total < member.size) {
      fail("the part unpacks to " + SizeText(total) + ", fewer than the " + SizeText(member.size) +
           " its zip headers declare");
    }
    if (summing == Summing::WhileInflating) check_sum(crc);
  }

  // `crc`: the CRC-32 of every byte the member unpacked to.
  void check_sum(std::uint32_t crc) const {
#if defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    // Nearly every mutation of deflated bytes breaks the checksum: the fuzz build reads on, so
    // that mutations reach the XML the part holds.
    static_cast<void>(crc);
#else
    if (crc != member.crc) fail("the part is damaged (its checksum does not match)");
#endif
  }

  // Fills out[0..capacity) as far as the member goes; 0 only at its checked end.
  std::size_t produce(std::uint8_t* out, std::size_t capacity) {
    if (finished) return 0;
    return member.deflated ? produce_deflated(out, capacity) : produce_stored(out, capacity);
  }

  std::size_t produce_stored(std::uint8_t* out, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity) {
      const std::size_t n = raw.read(out + produced, room(capacity - produced));
      if (n == 0) {
        finished = true;
        break;
      }
      if (summing == Summing::WhileInflating) crc = crc32_gzip_refl(crc, out + produced, n);
      produced += n;
      count(n);
    }
    if (finished) check_end(crc);
    return produced;
  }

  std::size_t produce_deflated(std::uint8_t* out, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity) {
      if (state->avail_in == 0 && !raw_done) {
        const std::size_t n = raw.read(input.data(), input.size());
        raw_done = n == 0;
        state->next_in = input.data();
        state->avail_in = static_cast<std::uint32_t>(n);
      }
      state->next_out = out + produced;
      state->avail_out = static_cast<std::uint32_t>(room(capacity - produced));
      const int result = isal_inflate(state.get());
      if (result < 0) fail("the part is damaged (its compressed data does not unpack)");
      const std::size_t written = static_cast<std::size_t>(state->next_out - (out + produced));
      produced += written;
      count(written);
      if (state->block_state == ISAL_BLOCK_FINISH) {
        finished = true;
        break;
      }
      if (written == 0 && state->avail_in == 0 && raw_done) fail("the part is truncated");
    }
    if (finished) check_end(state->crc);
    return produced;
  }

  std::filesystem::path file;
  ZipMember member;
  std::uint64_t max_bytes;
  // The tighter of the caller's bound and the size the zip declares.
  std::uint64_t limit;
  Summing summing;
  ZipRawStream raw;
  std::vector<std::uint8_t> input;
  std::unique_ptr<inflate_state> state;
  std::uint64_t total = 0;
  std::uint32_t crc = 0;
  bool raw_done = false;
  bool finished = false;
};

// The worker and the chunks it fills. Chunks go round between `free` and `filled`. They are
// made here, on the caller's thread, so they come from its heap and not from one of the
// worker's, which a long session would keep growing; and left uncleared, so that a small part
// touches only the pages it fills. A filled chunk is held while the caller reads or lends from
// it, and once more for every stretch of it lent and not yet given back; it goes back to `free`
// when the last hold ends. The reader sums each chunk as it takes it (Summing::ByTheReader).
struct InflateStream::Ahead {
  explicit Ahead(Inflater& inflater) : inflater(inflater) {
    for (std::size_t i = 0; i < kAheadChunks; ++i) {
      chunks[i].reset(new std::uint8_t[kAheadChunkBytes + kLentRoom]);
      free.push_back(i);
    }
    worker = std::thread([this] { run(); });
  }

  ~Ahead() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    worker.join();
  }

  void run() {
    try {
      for (;;) {
        std::size_t chunk = 0;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [this] { return stop || !free.empty(); });
          if (stop) return;
          chunk = free.front();
          free.pop_front();
        }
        const std::size_t n = inflater.produce(chunks[chunk].get(), kAheadChunkBytes);
        {
          std::lock_guard lock(mutex);
          filled.push_back({chunk, n});
        }
        changed.notify_all();
        if (n == 0) return;
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex);
        failure = std::current_exception();
      }
      changed.notify_all();
    }
  }

  std::size_t read(char* out, std::size_t capacity) {
    if (!take_current()) return 0;
    const std::size_t n = std::min(capacity, current->size - offset);
    std::memcpy(out, chunks[current->index].get() + offset, n);
    pass(n);
    return n;
  }

  LentBytes lend(std::size_t most) {
    if (!take_current()) return LentBytes{};
    const std::size_t n = std::min(most, current->size - offset);
    const LentBytes lent{reinterpret_cast<char*>(chunks[current->index].get() + offset), n,
                         current->size - offset - n + kLentRoom, current->index};
    {
      std::lock_guard lock(mutex);
      ++holds[current->index];
    }
    pass(n);
    return lent;
  }

  void give_back(const LentBytes& lent) { release(lent.buffer); }

  // The chunk read() and lend() take from, waited for; false at the end.
  bool take_current() {
    if (ended) return false;
    if (!current) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return failure || !filled.empty(); });
      if (filled.empty()) std::rethrow_exception(failure);
      // A sum that does not match leaves the end where it is, to fail again if asked again.
      if (filled.front().size == 0) inflater.check_sum(crc);
      current = filled.front();
      filled.pop_front();
      holds[current->index] = 1;
      offset = 0;
      lock.unlock();
      crc = crc32_gzip_refl(crc, chunks[current->index].get(), current->size);
    }
    if (current->size == 0) {
      ended = true;
      return false;
    }
    return true;
  }

  // Moves past n bytes of the current chunk, letting it go at its end.
  void pass(std::size_t n) {
    offset += n;
    if (offset < current->size) return;
    const std::size_t index = current->index;
    current.reset();
    release(index);
  }

  void release(std::size_t index) {
    {
      std::lock_guard lock(mutex);
      if (--holds[index] > 0) return;
      free.push_back(index);
    }
    changed.notify_all();
  }

  struct Filled {
    std::size_t index;
    std::size_t size;
  };

  Inflater& inflater;
  std::array<std::unique_ptr<std::uint8_t[]>, kAheadChunks> chunks;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::size_t> free;
  std::deque<Filled> filled;
  std::array<std::size_t, kAheadChunks> holds{};  // under mutex
  std::exception_ptr failure;
  bool stop = false;
  std::optional<Filled> current;
  std::size_t offset = 0;
  std::uint32_t crc = 0;  // of the chunks taken
  bool ended = false;
  std::thread worker;
};

InflateStream::InflateStream(const ZipPackage& package, const ZipMember& member, std::uint64_t max_bytes, Mode mode)
    : inflater_(std::make_unique<Inflater>(
          package, member, max_bytes, mode == Mode::AheadThread ? Summing::ByTheReader : Summing::WhileInflating)) {
  if (mode == Mode::AheadThread) ahead_ = std::make_unique<Ahead>(*inflater_);
}

InflateStream::~InflateStream() = default;

std::size_t InflateStream::read(char* out, std::size_t capacity) {
  if (ahead_) return ahead_->read(out, capacity);
  return inflater_->produce(reinterpret_cast<std::uint8_t*>(out), capacity);
}

bool InflateStream::lends() const { return ahead_ != nullptr; }

LentBytes InflateStream::lend(std::size_t most) {
  if (!ahead_) return ByteSource::lend(most);
  return ahead_->lend(most);
}

void InflateStream::give_back(const LentBytes& lent) {
  if (ahead_) ahead_->give_back(lent);
}

}  // namespace parvane
