// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "workbook/xls/biff_record_stream.h"

namespace parvane::biff {

// The versions read: Excel 5/95 (BIFF5, BIFF7 is the same records) and Excel 97-2003 (BIFF8).
enum class Version { kBiff5, kBiff8 };

// What a BOF record starts: the substream types of its dt field.
enum class SubstreamType : std::uint16_t {
  kGlobals = 0x0005,
  kWorksheet = 0x0010,
  kChart = 0x0020,
  kMacroSheet = 0x0040,
};

struct Bof {
  Version version = Version::kBiff8;
  std::uint16_t type = 0;  // a SubstreamType, or whatever else the file says
};

// Whether the record is a BOF record of any BIFF version.
bool IsBof(const Record& record);

// The BOF record's version and substream type. Throws FileError for one that is no BOF, and for
// the versions before BIFF5 and unknown ones, naming what the file is.
Bof ReadBof(const std::filesystem::path& file, const Record& record);

}  // namespace parvane::biff
