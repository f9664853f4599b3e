// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "workbook/workbook.h"

namespace parvane {

// An Office Open XML workbook (.xlsx). Throws FileError when the package cannot be read. Whether
// `path` exists and is a file is OpenWorkbook's to check, which does so once for every format.
std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path);

// The same from the package's bytes; `name` is the file named in errors.
std::unique_ptr<Workbook> OpenXlsxWorkbook(std::vector<std::uint8_t> bytes, const std::filesystem::path& name);

}  // namespace parvane
