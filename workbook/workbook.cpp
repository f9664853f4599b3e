// SPDX-License-Identifier: MIT
#include "workbook/workbook.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <span>

#include "workbook/file_error.h"
#include "workbook/workbook_file.h"
#include "workbook/xls/xls_reader.h"
#include "workbook/xlsx/xlsx_reader.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane {
namespace {

// Enough of the file's start for every reader's signature: a compound file's is 8 bytes long.
constexpr std::size_t kHeadBytes = 8;

}  // namespace

std::unique_ptr<Workbook> OpenWorkbook(const std::filesystem::path& path) {
  std::ifstream file = OpenWorkbookFile(path);
  std::array<std::uint8_t, kHeadBytes> bytes{};
  file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  const std::span<const std::uint8_t> head(bytes.data(), static_cast<std::size_t>(file.gcount()));
  if (head.empty()) throw ReadError(path, "", "the file is empty");
  if (LooksLikeZipPackage(head)) return OpenXlsxWorkbook(path);
  if (LooksLikeBiff(head)) {
    // Handed on open, so that the file is found and opened once; rewound, as its head was read.
    file.clear();
    if (!file.seekg(0)) throw ReadError(path, "", "the file cannot be read");
    return OpenXlsWorkbook(file, path);
  }
  throw ReadError(path, "", "not a workbook");
}

std::size_t SheetIndex(const Workbook& workbook, const std::string& name) {
  const auto names = workbook.sheet_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  throw ReadError(workbook.path(), "", "no sheet named '" + name + "'");
}

}  // namespace parvane
