// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>

#include "workbook/workbook.h"

namespace parvane {

// An Excel 97-2003 (BIFF) workbook (.xls). Throws FileError when it cannot be read, including a
// password-protected workbook.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path);

}  // namespace parvane
