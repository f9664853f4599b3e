// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "workbook/xls/biff_record_stream.h"

namespace parvane::biff {

// The texts of a BIFF8 workbook's shared-string table, from its SST record and the CONTINUE
// records after it, in order; LABELSST cells refer to them by index. The SST's count of unique
// strings bounds them: fewer may follow, never more are read. Throws FileError naming the
// record and the string when a string is cut off or a text is not valid.
std::vector<std::string> ReadSharedStringTable(std::span<const Record> records, const std::filesystem::path& file);

}  // namespace parvane::biff
