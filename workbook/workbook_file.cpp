// SPDX-License-Identifier: MIT
#include "workbook/workbook_file.h"

#include <system_error>

#include "workbook/file_error.h"

namespace parvane {

// Opens a file for binary reading, with separate errors for a missing path, a folder and a failed
// open; the error_code overloads keep filesystem_error from escaping in place of FileError.
std::ifstream OpenWorkbookFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw ReadError(path, "", "the file does not exist");
  if (std::filesystem::is_directory(path, error)) throw ReadError(path, "", "it is a folder, not a workbook");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ReadError(path, "", "the file cannot be opened");
  return file;
}

}  // namespace parvane
