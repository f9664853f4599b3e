// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>

namespace parvane {

// `path` opened for reading as a workbook. Throws FileError when it does not exist, is a folder
// or cannot be opened. An empty file opens: whether its bytes make a workbook is the reader's
// to say.
std::ifstream OpenWorkbookFile(const std::filesystem::path& path);

}  // namespace parvane
