// SPDX-License-Identifier: MIT
#include "workbook/xls_reader.h"

#include <freexl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "workbook/file_error.h"

namespace parvane {
namespace {

// BIFF8 addresses rows with 16 bits and columns with 8; FreeXL takes its sizes from the file's
// DIMENSION record, so a crafted file could claim more: never walk past these.
constexpr std::size_t kMaxRows = 65536;
constexpr std::size_t kMaxColumns = 256;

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
  const void* raw = nullptr;
  const int opened = freexl_open(path.c_str(), &raw);
  // FreeXL wants its handle closed even when opening failed.
  FreeXlHandle handle(raw);
  if (opened != FREEXL_OK) {
    std::error_code ignored;
    if (std::filesystem::file_size(path, ignored) == 0) throw ReadError(path, "", "the file is empty");
    throw ReadError(path, "", OpenProblem(opened, path));
  }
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
