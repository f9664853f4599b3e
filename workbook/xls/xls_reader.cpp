// SPDX-License-Identifier: MIT
#include "workbook/xls/xls_reader.h"

#include <array>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/file_error.h"
#include "workbook/workbook_file.h"
#include "workbook/xls/biff_bof.h"
#include "workbook/xls/biff_cells.h"
#include "workbook/xls/biff_format.h"
#include "workbook/xls/biff_globals.h"
#include "workbook/xls/biff_record_stream.h"
#include "workbook/xls/biff_sheet_cells.h"
#include "workbook/xls/compound_file.h"

namespace parvane {
namespace {

// A CPI table or a report is a few kilobytes. 64 MiB is far beyond anything this program is
// given to read and keeps what one file may make it hold (the file, its workbook stream, a
// sheet's cells) to a few hundred MiB. Every count the file claims is bounded by this size in
// turn, never trusted for an allocation: at most 16 Mi records (a record header is 4 bytes),
// 22 Mi shared strings (3 bytes each at least) whose UTF-8 is at most twice their bytes, and
// 11 Mi cells (6 bytes each in MULRK) against a sheet's 16 Mi (biff_sheet_cells.h).
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

std::string TooLarge(std::uintmax_t size) {
  return "the file is larger than 64 MiB (" + std::to_string(size) + " bytes): no CPI table or report is that large";
}

std::vector<std::uint8_t> ReadWholeFile(std::istream& file, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  std::array<char, 1 << 16> block;
  // Read until the end rather than by the file's size, which a device or pipe does not know.
  while (file.read(block.data(), block.size()) || file.gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + file.gcount());
    if (bytes.size() > kMaxFileBytes) throw ReadError(path, "", TooLarge(bytes.size()));
  }
  if (file.bad()) throw ReadError(path, "", "the file cannot be read");
  return bytes;
}

// How a password-protected Office Open XML workbook is saved: the package encrypted in a
// compound file beside what it takes to decrypt it.
constexpr std::array<std::string_view, 1> kEncryptionInfoStream = {"EncryptionInfo"};
constexpr std::array<std::string_view, 1> kEncryptedPackageStream = {"EncryptedPackage"};

bool IsEncryptedPackage(std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  return ReadCompoundFileStream(bytes, path, kEncryptionInfoStream) &&
         ReadCompoundFileStream(bytes, path, kEncryptedPackageStream);
}

// A BIFF stream saved without a compound file around it: what Excel 2.x to 4.0 wrote.
bool StartsWithBof(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= biff::kRecordHeaderSize && biff::IsBofId(biff::Le16(bytes, 0));
}

class XlsWorkbook final : public Workbook {
 public:
  XlsWorkbook(std::filesystem::path path, std::vector<std::uint8_t> stream, biff::Globals globals)
      : path_(std::move(path)), stream_(std::move(stream)), globals_(std::move(globals)) {}

  const std::filesystem::path& path() const override { return path_; }

  std::vector<std::string> sheet_names() const override {
    std::vector<std::string> names;
    for (const biff::SheetPlace& sheet : globals_.worksheets) names.push_back(sheet.name);
    return names;
  }

  SheetExtent scan_sheet(std::size_t sheet, std::size_t column_limit, const RowHandler& on_row) override {
    if (sheet >= globals_.worksheets.size()) throw ReadError(path_, "", "no sheet number " + std::to_string(sheet + 1));
    biff::SheetCells cells;
    ReadCells(globals_.worksheets[sheet], cells);
    return cells.HandOut(globals_.shared_strings, column_limit, on_row);
  }

 private:
  // The sheet's substream from its BOF to its EOF; charts embedded in it are passed over.
  void ReadCells(const biff::SheetPlace& sheet, biff::SheetCells& cells) const {
    biff::RecordCursor cursor(stream_, sheet.offset, path_);
    cursor.Next();  // its BOF, checked when the globals were read
    biff::CellRecordReader reader(path_, globals_.text_coding(), globals_.shared_strings.size(), cells);
    std::size_t nested = 0;
    while (const auto record = cursor.Next()) {
      if (biff::IsBof(*record)) {
        ++nested;
      } else if (record->id == biff::kEofId) {
        if (nested == 0) return;
        --nested;
      } else if (nested == 0) {
        reader.Read(*record, cursor);
      }
    }
    throw ReadError(path_, "sheet '" + sheet.name + "'", "the sheet ends without an EOF record");
  }

  std::filesystem::path path_;
  std::vector<std::uint8_t> stream_;
  biff::Globals globals_;
};

}  // namespace

bool LooksLikeBiff(std::span<const std::uint8_t> head) { return LooksLikeCompoundFile(head) || StartsWithBof(head); }

std::unique_ptr<Workbook> OpenXlsWorkbook(std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  if (bytes.empty()) throw ReadError(path, "", "the file is empty");
  if (bytes.size() > kMaxFileBytes) throw ReadError(path, "", TooLarge(bytes.size()));
  std::vector<std::uint8_t> stream;
  if (StartsWithBof(bytes)) {
    stream.assign(bytes.begin(), bytes.end());
  } else {
    auto found = ReadCompoundFileStream(bytes, path, biff::kWorkbookStreamNames);
    if (!found && IsEncryptedPackage(bytes, path)) throw ReadError(path, "", "the workbook is password-protected");
    if (!found) throw ReadError(path, "", "not a BIFF workbook");
    stream = std::move(found->bytes);
  }
  biff::Globals globals = biff::ReadGlobals(stream, path);
  return std::make_unique<XlsWorkbook>(path, std::move(stream), std::move(globals));
}

std::unique_ptr<Workbook> OpenXlsWorkbook(std::istream& file, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(file, path);
  return OpenXlsWorkbook(bytes, path);
}

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path) {
  std::ifstream file = OpenWorkbookFile(path);
  return OpenXlsWorkbook(file, path);
}

}  // namespace parvane
