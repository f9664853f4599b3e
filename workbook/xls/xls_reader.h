// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>

#include "workbook/workbook.h"

namespace parvane {

// An Excel 5/95 (BIFF5/BIFF7) or Excel 97-2003 (BIFF8) workbook (.xls), read whole into memory.
// Throws FileError when it cannot be read, including a password-protected workbook and the
// older versions (BIFF2-4), which it names.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path);

// Whether a file whose first bytes are `head` (8 of them where the file is that long) is one for
// this reader: a compound file, or a BIFF stream saved without one, which starts with a BOF record
// of any version (Excel 2.x to 4.0 saved those; the reader names their version).
bool LooksLikeBiff(std::span<const std::uint8_t> head);

// The same from `file`, open for reading at its start and read to its end; `path` names it in
// errors.
std::unique_ptr<Workbook> OpenXlsWorkbook(std::istream& file, const std::filesystem::path& path);

// The same from the file's bytes; `path` names the file in errors. The workbook keeps what it
// needs, not `bytes`.
std::unique_ptr<Workbook> OpenXlsWorkbook(std::span<const std::uint8_t> bytes, const std::filesystem::path& path);

}  // namespace parvane
