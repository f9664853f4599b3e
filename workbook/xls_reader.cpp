// SPDX-License-Identifier: MIT
#include "workbook/xls_reader.h"

#include <freexl.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "workbook/biff8_records.h"
#include "workbook/compound_file.h"
#include "workbook/file_error.h"
#include "workbook/memory_file.h"

namespace parvane {
namespace {

// BIFF8 addresses rows with 16 bits and columns with 8; FreeXL takes its sizes from the file's
// DIMENSION record, so a crafted file could claim more: never walk past these.
constexpr std::size_t kMaxRows = 65536;
constexpr std::size_t kMaxColumns = 256;

// The workbook stream's names: BIFF8 and BIFF5.
constexpr std::array<std::string_view, 2> kWorkbookStreamNames = {"Workbook", "Book"};

// SST string header: character count (2 bytes) and option flags (1 byte), then the count of
// rich-text runs (2 bytes) and the size of the phonetic block (4 bytes) when flagged.
constexpr std::size_t kSstHeaderBytes = 8;
constexpr std::uint8_t kHighByteFlag = 0x01;
constexpr std::uint8_t kPhoneticFlag = 0x04;
constexpr std::uint8_t kRichTextFlag = 0x08;
constexpr std::size_t kRichRunBytes = 4;
// FreeXL 1.0.6 reads a text whose characters lie in three or more records (SST and two CONTINUE)
// past the end of the record it holds; at most two is all it reads right.
constexpr std::size_t kMaxRecordsPerSstText = 2;

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return Le16(bytes, at) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

// The data of the globals' SST record and of the CONTINUE records after it, in order.
std::vector<std::span<const std::uint8_t>> SstRecords(std::span<const std::uint8_t> stream) {
  std::vector<std::span<const std::uint8_t>> records;
  for (std::size_t at = 0; at + biff8::kRecordHeaderSize <= stream.size();) {
    const std::uint16_t id = Le16(stream, at);
    const std::size_t length = Le16(stream, at + 2);
    const std::size_t data = at + biff8::kRecordHeaderSize;
    // A record cut off by the stream's end is FreeXL's to refuse.
    if (data + length > stream.size()) break;
    if (id == biff8::kSstId && records.empty()) {
      records.push_back(stream.subspan(data, length));
    } else if (id == biff8::kContinueId && !records.empty()) {
      records.push_back(stream.subspan(data, length));
    } else if (!records.empty() || id == biff8::kEofId) {
      break;
    }
    at = data + length;
  }
  return records;
}

// Refuses a shared-string table FreeXL would read past: a text over three or more records, or
// one that runs on past the table's last record (FreeXL copies as many characters as the count
// says, found by fuzz_xls).
void CheckSharedStringTexts(std::span<const std::uint8_t> stream, const std::filesystem::path& path) {
  const auto records = SstRecords(stream);
  if (records.empty()) return;
  const auto cut_off = [&] { return ReadError(path, "SST record", "the shared-string table is cut off"); };
  if (records[0].size() < kSstHeaderBytes) throw cut_off();
  const std::uint32_t unique = Le16(records[0], 4) | static_cast<std::uint32_t>(Le16(records[0], 6)) << 16;
  std::size_t record = 0;
  std::size_t at = kSstHeaderBytes;
  // Moves to the next record when this one is used up; false when there is none.
  const auto next_record_if_used_up = [&] {
    while (at == records[record].size()) {
      if (++record == records.size()) return false;
      at = 0;
    }
    return true;
  };
  // Data that goes on across records without option flags: rich-text runs, phonetic block.
  const auto skip = [&](std::size_t bytes) {
    while (bytes > 0) {
      if (!next_record_if_used_up()) throw cut_off();
      const std::size_t step = std::min(bytes, records[record].size() - at);
      at += step;
      bytes -= step;
    }
  };
  for (std::uint32_t i = 0; i < unique; ++i) {
    if (!next_record_if_used_up()) throw cut_off();
    const auto here = records[record];
    if (at + 3 > here.size()) throw cut_off();
    std::size_t characters = Le16(here, at);
    std::uint8_t flags = here[at + 2];
    at += 3;
    const std::size_t extra = (flags & kRichTextFlag ? 2 : 0) + (flags & kPhoneticFlag ? 4 : 0);
    if (at + extra > here.size()) throw cut_off();
    const std::size_t runs = flags & kRichTextFlag ? Le16(here, at) : 0;
    const std::size_t phonetic =
        flags & kPhoneticFlag ? Le32(here, at + (flags & kRichTextFlag ? 2 : 0)) : 0;
    at += extra;
    std::size_t touched = 1;
    while (characters > 0) {
      const std::size_t unit = flags & kHighByteFlag ? 2 : 1;
      const std::size_t taken = std::min(characters, (records[record].size() - at) / unit);
      at += taken * unit;
      characters -= taken;
      if (characters == 0) break;
      // The characters go on in the next CONTINUE record, after its own option flags.
      if (++record == records.size() || records[record].empty()) throw cut_off();
      if (++touched > kMaxRecordsPerSstText) {
        throw ReadError(path, "SST record", "a text in the shared-string table is longer than this reader handles");
      }
      flags = records[record][0];
      at = 1;
    }
    skip(runs * kRichRunBytes + phonetic);
  }
}

// FreeXL allocates a cell (16 bytes) for every place of every sheet's DIMENSION record when it
// opens a workbook, whatever cells the sheets hold (a 5 KB file claiming eight full sheets took
// 2.1 GB), and on some failures never frees them. A CPI table or a report holds a few thousand
// cells; a million (a full-height sheet 16 columns wide) across all sheets is far beyond either
// and keeps what FreeXL allocates, or loses, per workbook to 16 MB.
constexpr std::uint64_t kMaxDimensionCells = 1024ULL * 1024;
constexpr std::size_t kBiff8DimensionsBytes = 14;
constexpr std::size_t kBiff5DimensionsBytes = 10;

struct RecordAt {
  std::size_t offset;
  std::uint16_t id;
  std::span<const std::uint8_t> data;
};

// The cells a DIMENSION record claims: last row + 1 times last column + 1, as FreeXL allocates.
std::uint64_t ClaimedCells(std::span<const std::uint8_t> record) {
  if (record.size() >= kBiff8DimensionsBytes) return std::uint64_t{Le32(record, 4)} * Le16(record, 10);
  if (record.size() >= kBiff5DimensionsBytes) return std::uint64_t{Le16(record, 2)} * Le16(record, 6);
  return 0;
}

// Adds up what the DIMENSION record of every sheet a BOUNDSHEET record names claims, in time
// linear in the stream however many sheets name the same place.
void CheckClaimedCells(std::span<const std::uint8_t> stream, const std::filesystem::path& path) {
  std::vector<RecordAt> records;
  for (std::size_t at = 0; at + biff8::kRecordHeaderSize <= stream.size();) {
    const std::size_t length = Le16(stream, at + 2);
    const std::size_t data = at + biff8::kRecordHeaderSize;
    if (data + length > stream.size()) break;
    records.push_back(RecordAt{at, Le16(stream, at), stream.subspan(data, length)});
    at = data + length;
  }
  // From record i to its substream's EOF: the cells the first DIMENSION record claims, and how
  // many DIMENSION records there are.
  std::vector<std::uint64_t> claims(records.size() + 1, 0);
  std::vector<std::size_t> dimensions(records.size() + 1, 0);
  for (std::size_t i = records.size(); i-- > 0;) {
    const bool eof = records[i].id == biff8::kEofId;
    const bool dimension = records[i].id == biff8::kDimensionsId;
    claims[i] = eof ? 0 : dimension ? ClaimedCells(records[i].data) : claims[i + 1];
    dimensions[i] = eof ? 0 : dimensions[i + 1] + (dimension ? 1 : 0);
  }
  std::uint64_t cells = 0;
  for (const RecordAt& record : records) {
    if (record.id == biff8::kEofId) break;
    if (record.id != biff8::kBoundSheetId || record.data.size() < 4) continue;
    const std::uint32_t position = Le32(record.data, 0);
    const auto sheet = std::lower_bound(records.begin(), records.end(), position,
                                        [](const RecordAt& r, std::uint32_t at) { return r.offset < at; });
    if (sheet == records.end() || sheet->offset != position) throw ReadError(path, "BOUNDSHEET record", "corrupt workbook");
    const auto index = static_cast<std::size_t>(sheet - records.begin());
    // FreeXL sizes its cells by one DIMENSION record and checks them against another.
    if (dimensions[index] > 1) throw ReadError(path, "DIMENSION record", "a sheet has more than one DIMENSION record");
    cells += claims[index];
    if (cells > kMaxDimensionCells) {
      throw ReadError(path, "DIMENSION record",
                      "the sheets claim more cells than this reader handles (at most " +
                          std::to_string(kMaxDimensionCells) + ")");
    }
  }
}

bool SameBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) != bytes.size() || error) return false;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> held(bytes.size());
  file.read(held.data(), static_cast<std::streamsize>(held.size()));
  return file.gcount() == static_cast<std::streamsize>(held.size()) &&
         std::equal(held.begin(), held.end(), bytes.begin(), [](char a, std::uint8_t b) {
           return static_cast<std::uint8_t>(a) == b;
         });
}

struct FreeXlCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using FreeXlHandle = std::unique_ptr<const void, FreeXlCloser>;

std::string OpenProblem(int code, const std::filesystem::path& path) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: {
      std::error_code ignored;
      return std::filesystem::exists(path, ignored) ? "the file cannot be opened" : "the file does not exist";
    }
    case FREEXL_INSUFFICIENT_MEMORY: return "out of memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return "not a compound file";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "corrupt compound file";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "not a BIFF workbook";
    case FREEXL_INVALID_CHARACTER: return "a text does not match the workbook's character set";
    case FREEXL_UNSUPPORTED_CHARSET: return "the workbook's character set is not supported";
    default: return "corrupt workbook";
  }
}

bool IsEmpty(const CellView& cell) { return !cell.is_number && cell.text.empty(); }

class XlsWorkbook final : public Workbook {
 public:
  XlsWorkbook(std::filesystem::path path, FreeXlHandle handle, std::vector<std::string> sheet_names)
      : path_(std::move(path)), handle_(std::move(handle)), sheet_names_(std::move(sheet_names)) {}

  const std::filesystem::path& path() const override { return path_; }
  std::vector<std::string> sheet_names() const override { return sheet_names_; }

  SheetExtent scan_sheet(std::size_t sheet, std::size_t column_limit, const RowHandler& on_row) override {
    if (sheet >= sheet_names_.size()) throw ReadError(path_, "", "no sheet number " + std::to_string(sheet + 1));
    const std::string place = "sheet '" + sheet_names_[sheet] + "'";
    if (freexl_select_active_worksheet(handle_.get(), static_cast<unsigned short>(sheet)) != FREEXL_OK) {
      throw ReadError(path_, place, "corrupt workbook");
    }
    unsigned int file_rows = 0;
    unsigned short file_columns = 0;
    if (freexl_worksheet_dimensions(handle_.get(), &file_rows, &file_columns) != FREEXL_OK) {
      throw ReadError(path_, place, "corrupt workbook");
    }
    const std::size_t rows = std::min<std::size_t>(file_rows, kMaxRows);
    const std::size_t columns = std::min<std::size_t>(file_columns, kMaxColumns);
    const std::size_t kept = std::min(columns, column_limit);
    std::vector<CellView> cells(kept);
    std::size_t widest = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      std::size_t width = 0;
      for (std::size_t column = 0; column < columns; ++column) {
        const CellView cell = Cell(row, column, place);
        if (!IsEmpty(cell)) width = column + 1;
        if (column < kept) cells[column] = cell;
      }
      widest = std::max(widest, width);
      on_row(RowView{row, std::span<const CellView>(cells.data(), std::min(width, kept))});
    }
    return SheetExtent{rows, widest};
  }

 private:
  CellView Cell(std::size_t row, std::size_t column, const std::string& place) const {
    FreeXL_CellValue value{};
    if (freexl_get_cell_value(handle_.get(), static_cast<unsigned int>(row), static_cast<unsigned short>(column),
                              &value) != FREEXL_OK) {
      throw ReadError(path_, place + ", row " + std::to_string(row + 1), "corrupt workbook");
    }
    switch (value.type) {
      case FREEXL_CELL_INT: return CellView{true, static_cast<double>(value.value.int_value), {}};
      case FREEXL_CELL_DOUBLE: return CellView{true, value.value.double_value, {}};
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        return CellView{false, 0, value.value.text_value ? std::string_view(value.value.text_value) : std::string_view()};
      default: return CellView{};
    }
  }

  std::filesystem::path path_;
  FreeXlHandle handle_;
  std::vector<std::string> sheet_names_;
};

}  // namespace

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw ReadError(path, "", "the file does not exist");
  if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0) {
    throw ReadError(path, "", "the file is empty");
  }
  // FreeXL's own reading of the compound file trusts its directory (a name length of 65,535 in a
  // 64-byte field makes it read past a buffer), so it only ever sees a compound file made here
  // around the workbook stream libgsf read.
  const auto stream = ReadCompoundFileStream(path, kWorkbookStreamNames);
  if (!stream) throw ReadError(path, "", "not a BIFF workbook");
  CheckSharedStringTexts(stream->bytes, path);
  CheckClaimedCells(stream->bytes, path);
  const void* raw = nullptr;
  int opened = FREEXL_OK;
  const std::vector<std::uint8_t> rebuilt = CompoundFileBytes(stream->name, stream->bytes);
  if (SameBytes(path, rebuilt)) {
    // Already the compound file that would be made (this program's own workbooks): no copy.
    opened = freexl_open(path.c_str(), &raw);
  } else {
    try {
      const MemoryFile copy(rebuilt);
      opened = freexl_open(copy.path().c_str(), &raw);
    } catch (const std::system_error& failure) {
      throw ReadError(path, "", std::string("cannot make a working copy: ") + failure.what());
    }
  }
  // FreeXL wants its handle closed even when opening failed.
  FreeXlHandle handle(raw);
  if (opened != FREEXL_OK) throw ReadError(path, "", OpenProblem(opened, path));
  if (!handle) throw ReadError(path, "", "corrupt workbook");

  unsigned int password = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK) {
    throw ReadError(path, "", "corrupt workbook");
  }
  // FreeXL hands out the cells of an encrypted workbook as if they were plain: they are not.
  if (password == FREEXL_BIFF_OBFUSCATED) throw ReadError(path, "", "the workbook is password-protected");

  unsigned int sheet_count = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheet_count) != FREEXL_OK) {
    throw ReadError(path, "", "corrupt workbook");
  }
  std::vector<std::string> names;
  for (unsigned int i = 0; i < sheet_count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK) {
      throw ReadError(path, "sheet " + std::to_string(i + 1), "corrupt workbook");
    }
    names.emplace_back(name ? name : "");
  }
  return std::make_unique<XlsWorkbook>(path, std::move(handle), std::move(names));
}

}  // namespace parvane
