// SPDX-License-Identifier: MIT
#include "workbook/xls/compound_file.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

#include "workbook/file_error.h"
#include "workbook/xls/biff_format.h"

namespace parvane {
namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GsfOwner = std::unique_ptr<T, GObjectUnref>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileOwner = std::unique_ptr<std::FILE, FileCloser>;

// What libgsf logs while this thread writes a compound file, kept for the error should the write
// fail: none of it reaches the user's streams.
thread_local std::string gsf_messages;

void KeepGsfMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  if (!gsf_messages.empty()) gsf_messages += "; ";
  gsf_messages += message ? message : "";
}

void InitGsfOnce() {
  // gsf_init is not needed for the types used here with GLib >= 2.36, but it sets up libgsf's
  // own state (translations, endianness checks) and costs nothing once.
  static const bool initialised = [] {
    gsf_init();
    const auto every_level = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    // The log domains of the libgsf parts used here: its core and the compound-file writer.
    for (const char* domain : {"libgsf", "libgsf:msole"})
      g_log_set_handler(domain, every_level, KeepGsfMessage, nullptr);
    return true;
  }();
  (void)initialised;
}

// The reason of the first output in the chain that failed: a stdio sink reports errno as the code.
[[noreturn]] void ThrowFailure(std::initializer_list<GsfOutput*> outputs, const char* what) {
  for (GsfOutput* output : outputs) {
    const GError* error = output ? gsf_output_error(output) : nullptr;
    if (error == nullptr) continue;
    const int code = error->domain == gsf_output_error_id() && error->code > 0 ? error->code : EIO;
    throw std::system_error(code, std::generic_category(), std::string(what) + ": " + error->message);
  }
  throw std::system_error(EIO, std::generic_category(),
                          gsf_messages.empty() ? std::string(what) : std::string(what) + ": " + gsf_messages);
}

struct NamedBytes {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

void WriteInto(GsfOutput* sink, std::span<const NamedBytes> streams) {
  gsf_messages.clear();
  GsfOwner<GsfOutfile> outfile(gsf_outfile_msole_new(sink));
  if (!outfile) ThrowFailure({sink}, "cannot start the compound file");
  for (const NamedBytes& stream : streams) {
    const std::string name(stream.name);
    GsfOwner<GsfOutput> child(gsf_outfile_new_child(outfile.get(), name.c_str(), FALSE));
    if (!child) ThrowFailure({sink, GSF_OUTPUT(outfile.get())}, "cannot add the stream");
    if (!gsf_output_write(child.get(), stream.bytes.size(), stream.bytes.data())) {
      ThrowFailure({sink, GSF_OUTPUT(outfile.get()), child.get()}, "cannot write the stream");
    }
    if (!gsf_output_close(child.get())) ThrowFailure({sink, child.get()}, "cannot close the stream");
  }
  if (!gsf_output_close(GSF_OUTPUT(outfile.get()))) {
    ThrowFailure({sink, GSF_OUTPUT(outfile.get())}, "cannot finish the compound file");
  }
  if (!gsf_output_is_closed(sink) && !gsf_output_close(sink)) ThrowFailure({sink}, "cannot flush the file");
}

}  // namespace

std::vector<std::uint8_t> CompoundFileBytes(std::span<const CompoundStream> streams) {
  std::vector<NamedBytes> named;
  for (const CompoundStream& stream : streams) named.push_back(NamedBytes{stream.name, stream.bytes});
  InitGsfOnce();
  GsfOwner<GsfOutput> memory(gsf_output_memory_new());
  if (!memory) throw std::bad_alloc();
  WriteInto(memory.get(), named);
  const auto size = static_cast<std::size_t>(gsf_output_size(memory.get()));
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> CompoundFileBytes(std::string_view stream_name, std::span<const std::uint8_t> stream) {
  const std::array<CompoundStream, 1> one = {CompoundStream{std::string(stream_name), {stream.begin(), stream.end()}}};
  return CompoundFileBytes(one);
}

void WriteCompoundFile(const std::filesystem::path& path, std::string_view stream_name,
                       std::span<const std::uint8_t> stream) {
  InitGsfOnce();
  // Opened here rather than by libgsf, whose own stdio output writes a file of its own beside the
  // target and renames it over, which would undo what the caller arranged.
  FileOwner file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::system_error(errno, std::generic_category(), "cannot open the file");
  {
    GsfOwner<GsfOutput> sink(gsf_output_stdio_new_FILE("", file.get(), TRUE));
    if (!sink) throw std::system_error(EIO, std::generic_category(), "cannot write the file");
    const std::array<NamedBytes, 1> one = {NamedBytes{stream_name, stream}};
    WriteInto(sink.get(), one);
  }
  if (std::fclose(file.release()) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot close the file");
}

namespace {

// The compound-file layout read here: a 512-byte header, then sectors of 512 bytes (version 3)
// or 4,096 (version 4), the first at the sector size's offset. A FAT maps each sector to the
// next of its chain; streams shorter than the cut-off live in 64-byte mini sectors inside the
// root entry's stream, chained by the mini FAT.
constexpr std::size_t kHeaderBytes = 512;
constexpr std::uint16_t kLittleEndianMark = 0xFFFE;
constexpr std::uint16_t kSmallSectorShift = 9;
constexpr std::uint16_t kLargeSectorShift = 12;
constexpr std::uint16_t kMiniSectorShift = 6;
// Fields of the header, by their offsets.
constexpr std::size_t kByteOrderAt = 0x1C;
constexpr std::size_t kSectorShiftAt = 0x1E;
constexpr std::size_t kMiniSectorShiftAt = 0x20;
constexpr std::size_t kFatSectorCountAt = 0x2C;
constexpr std::size_t kFirstDirectorySectorAt = 0x30;
constexpr std::size_t kMiniStreamCutoffAt = 0x38;
constexpr std::size_t kFirstMiniFatSectorAt = 0x3C;
constexpr std::size_t kFirstDifatSectorAt = 0x44;
// The first 109 FAT sectors are listed in the header itself.
constexpr std::size_t kHeaderFatSectors = 109;
constexpr std::size_t kHeaderFatSectorsAt = 0x4C;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// A directory entry: its UTF-16 name (64 bytes) and the name's length in bytes, its type, the
// entries left and right of it in its storage's tree and its first child, then its stream's
// first sector and size.
constexpr std::size_t kEntryBytes = 128;
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kNameLengthAt = 64;
constexpr std::size_t kTypeAt = 66;
constexpr std::size_t kLeftAt = 68;
constexpr std::size_t kRightAt = 72;
constexpr std::size_t kChildAt = 76;
constexpr std::size_t kStartSectorAt = 116;
constexpr std::size_t kSizeAt = 120;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

using biff::Le16;
using biff::Le32;

// The first eight bytes of every compound file.
constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The name of a directory entry is UTF-16; the format compares names ignoring case.
bool SameName(std::span<const std::uint8_t> entry, std::string_view name) {
  const std::size_t length = Le16(entry, kNameLengthAt);
  // Bytes with the terminating U+0000; a length that does not fit its field names nothing.
  if (length % 2 != 0 || length < 2 || length > kNameBytes || length / 2 - 1 != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::uint16_t unit = Le16(entry, 2 * i);
    const auto upper = [](std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    if (upper(unit) != upper(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

class CompoundFileReader {
 public:
  CompoundFileReader(std::span<const std::uint8_t> file, const std::filesystem::path& path) : file_(file), path_(path) {
    if (!LooksLikeCompoundFile(file)) throw ReadError(path, "", "not a compound file");
    if (file.size() < kHeaderBytes) Corrupt("header", "the header is cut off");
    if (Le16(file, kByteOrderAt) != kLittleEndianMark) Corrupt("header", "no byte-order mark");
    const std::uint16_t shift = Le16(file, kSectorShiftAt);
    if (shift != kSmallSectorShift && shift != kLargeSectorShift) {
      Corrupt("header", "a sector size of 2^" + std::to_string(shift) + " bytes (expected 2^9 or 2^12)");
    }
    if (Le16(file, kMiniSectorShiftAt) != kMiniSectorShift) Corrupt("header", "a mini sector size other than 64 bytes");
    sector_bytes_ = std::size_t{1} << shift;
    // The last sector may be cut short: what of it lies in the file still reads.
    sector_count_ = file.size() > sector_bytes_ ? (file.size() - 1) / sector_bytes_ : 0;
    mini_cutoff_ = Le32(file, kMiniStreamCutoffAt);
    ReadFat();
    directory_ = ChainBytes(Le32(file, kFirstDirectorySectorAt), "directory");
    entries_ = directory_;
    if (entries_.size() < kEntryBytes || entries_[kTypeAt] != kRootEntry) Corrupt("directory", "no root entry");
  }

  std::optional<CompoundStream> Find(std::span<const std::string_view> names) {
    const std::vector<std::uint32_t> children = RootChildren();
    for (const std::string_view name : names) {
      for (const std::uint32_t child : children) {
        const auto entry = Entry(child);
        if (entry[kTypeAt] == kStreamEntry && SameName(entry, name))
          return CompoundStream{std::string(name), StreamBytes(entry, name)};
      }
    }
    return std::nullopt;
  }

 private:
  [[noreturn]] void Corrupt(const std::string& place, const std::string& problem) const {
    throw ReadError(path_, place, "corrupt compound file: " + problem);
  }

  std::span<const std::uint8_t> Sector(std::uint32_t sector, const std::string& place) const {
    if (sector >= sector_count_) {
      Corrupt(place, "sector " + std::to_string(sector) + " lies past the file's end (" +
                         std::to_string(sector_count_) + " sectors)");
    }
    const std::size_t at = (std::size_t{sector} + 1) * sector_bytes_;
    return file_.subspan(at, std::min(sector_bytes_, file_.size() - at));
  }

  void ReadFat() {
    const std::size_t fat_sectors = Le32(file_, kFatSectorCountAt);
    if (fat_sectors > sector_count_) Corrupt("header", "more FAT sectors than the file holds");
    std::vector<std::uint32_t> places;
    for (std::size_t i = 0; i < kHeaderFatSectors && places.size() < fat_sectors; ++i) {
      places.push_back(Le32(file_, kHeaderFatSectorsAt + 4 * i));
    }
    // Further FAT sectors are listed in a chain of DIFAT sectors, each ending with the next's number.
    std::uint32_t difat = Le32(file_, kFirstDifatSectorAt);
    const std::size_t per_difat = sector_bytes_ / 4 - 1;
    for (std::size_t steps = 0; places.size() < fat_sectors; ++steps) {
      if (steps >= sector_count_) Corrupt("DIFAT", "the chain of DIFAT sectors loops");
      const auto bytes = Sector(difat, "DIFAT");
      if (bytes.size() < sector_bytes_) Corrupt("DIFAT", "a DIFAT sector is cut off");
      for (std::size_t i = 0; i < per_difat && places.size() < fat_sectors; ++i) places.push_back(Le32(bytes, 4 * i));
      difat = Le32(bytes, 4 * per_difat);
    }
    fat_.reserve(fat_sectors * (sector_bytes_ / 4));
    for (const std::uint32_t place : places) {
      const auto bytes = Sector(place, "FAT");
      for (std::size_t at = 0; at + 4 <= sector_bytes_; at += 4)
        fat_.push_back(at + 4 <= bytes.size() ? Le32(bytes, at) : kFreeSector);
    }
  }

  // The sectors of the chain starting at `first`, in order; each sector of the file can be in it once.
  std::vector<std::uint32_t> Chain(std::uint32_t first, const std::string& place) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t sector = first; sector != kEndOfChain;) {
      if (chain.size() >= sector_count_) Corrupt(place, "the sector chain loops");
      if (sector >= fat_.size() || sector >= sector_count_) {
        Corrupt(place, "sector " + std::to_string(sector) + " lies past the file's end (" +
                           std::to_string(sector_count_) + " sectors)");
      }
      chain.push_back(sector);
      sector = fat_[sector];
    }
    return chain;
  }

  std::vector<std::uint8_t> ChainBytes(std::uint32_t first, const std::string& place) const {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t sector : Chain(first, place)) {
      const auto data = Sector(sector, place);
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
  }

  std::span<const std::uint8_t> Entry(std::uint32_t index) const {
    if (index >= entries_.size() / kEntryBytes)
      Corrupt("directory", "entry " + std::to_string(index) + " does not exist");
    return entries_.subspan(std::size_t{index} * kEntryBytes, kEntryBytes);
  }

  // The entries directly under the root: the red-black tree of the root's child, each once.
  std::vector<std::uint32_t> RootChildren() const {
    std::vector<std::uint32_t> children;
    std::vector<bool> seen(entries_.size() / kEntryBytes, false);
    std::vector<std::uint32_t> pending = {Le32(Entry(0), kChildAt)};
    while (!pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      if (index == kNoEntry) continue;
      const auto entry = Entry(index);
      if (seen[index]) Corrupt("directory", "entry " + std::to_string(index) + " is in the tree twice");
      seen[index] = true;
      children.push_back(index);
      pending.push_back(Le32(entry, kLeftAt));
      pending.push_back(Le32(entry, kRightAt));
    }
    return children;
  }

  std::vector<std::uint8_t> StreamBytes(std::span<const std::uint8_t> entry, std::string_view name) const {
    const std::string place = "stream '" + std::string(name) + "'";
    // Version 3 files may leave garbage in the size's high half.
    const std::uint64_t size = sector_bytes_ == (std::size_t{1} << kSmallSectorShift)
                                   ? Le32(entry, kSizeAt)
                                   : Le32(entry, kSizeAt) | std::uint64_t{Le32(entry, kSizeAt + 4)} << 32;
    // Every byte of a stream lies in a sector of its own.
    if (size > file_.size())
      Corrupt(place, "the stream claims " + std::to_string(size) + " bytes, more than the file holds");
    const std::uint32_t first = Le32(entry, kStartSectorAt);
    std::vector<std::uint8_t> bytes = size < mini_cutoff_ ? MiniStreamBytes(first, place) : ChainBytes(first, place);
    if (bytes.size() < size) {
      Corrupt(place, "the stream's sectors hold " + std::to_string(bytes.size()) + " of its " + std::to_string(size) +
                         " bytes");
    }
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
  }

  std::vector<std::uint8_t> MiniStreamBytes(std::uint32_t first, const std::string& place) const {
    const auto root = Entry(0);
    std::vector<std::uint8_t> container = ChainBytes(Le32(root, kStartSectorAt), "mini stream");
    container.resize(std::min<std::size_t>(container.size(), Le32(root, kSizeAt)));
    const std::vector<std::uint8_t> mini_fat_bytes = ChainBytes(Le32(file_, kFirstMiniFatSectorAt), "mini FAT");
    const std::size_t mini_bytes = std::size_t{1} << kMiniSectorShift;
    const std::size_t mini_count = container.size() / mini_bytes;
    std::vector<std::uint8_t> bytes;
    std::size_t steps = 0;
    for (std::uint32_t sector = first; sector != kEndOfChain; sector = Le32(mini_fat_bytes, std::size_t{sector} * 4)) {
      if (steps++ >= mini_count) Corrupt(place, "the mini sector chain loops");
      if (sector >= mini_count || std::size_t{sector} * 4 + 4 > mini_fat_bytes.size()) {
        Corrupt(place, "mini sector " + std::to_string(sector) + " lies past the mini stream's end (" +
                           std::to_string(mini_count) + " mini sectors)");
      }
      const auto at = container.begin() + static_cast<std::ptrdiff_t>(std::size_t{sector} * mini_bytes);
      bytes.insert(bytes.end(), at, at + static_cast<std::ptrdiff_t>(mini_bytes));
    }
    return bytes;
  }

  std::span<const std::uint8_t> file_;
  const std::filesystem::path& path_;
  std::size_t sector_bytes_ = 0;
  std::size_t sector_count_ = 0;
  std::uint32_t mini_cutoff_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint8_t> directory_;
  std::span<const std::uint8_t> entries_;
};

}  // namespace

bool LooksLikeCompoundFile(std::span<const std::uint8_t> head) {
  return head.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), head.begin());
}

std::optional<CompoundStream> ReadCompoundFileStream(std::span<const std::uint8_t> file,
                                                     const std::filesystem::path& path,
                                                     std::span<const std::string_view> names) {
  return CompoundFileReader(file, path).Find(names);
}

}  // namespace parvane
