// SPDX-License-Identifier: MIT
#include "workbook/workbook.h"

#include <array>
#include <cstring>
#include <fstream>

#include "workbook/file_error.h"
#include "workbook/workbook_file.h"
#include "workbook/xls/compound_file.h"
#include "workbook/xls/xls_reader.h"
#include "workbook/xlsx/xlsx_reader.h"

namespace parvane {
namespace {

constexpr std::array<unsigned char, 4> kZipSignature = {'P', 'K', 0x03, 0x04};

// A BIFF stream saved without a compound file around it (Excel 2.x to 4.0) starts with a BOF
// record: 0x0009, 0x0209, 0x0409 or 0x0809, low byte first. The .xls reader names its version.
bool StartsWithBiffBof(const std::array<unsigned char, 8>& head, std::size_t length) {
  return length >= 4 && head[0] == 0x09 && (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04 || head[1] == 0x08);
}

}  // namespace

std::unique_ptr<Workbook> OpenWorkbook(const std::filesystem::path& path) {
  std::ifstream file = OpenWorkbookFile(path);
  std::array<unsigned char, 8> head{};
  file.read(reinterpret_cast<char*>(head.data()), head.size());
  const auto length = static_cast<std::size_t>(file.gcount());
  if (length == 0) throw ReadError(path, "", "the file is empty");
  if (length >= kZipSignature.size() && std::memcmp(head.data(), kZipSignature.data(), kZipSignature.size()) == 0) {
    return OpenXlsxWorkbook(path);
  }
  if ((length == kCompoundFileSignature.size() && head == kCompoundFileSignature) || StartsWithBiffBof(head, length)) {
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
