// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "workbook/xls/biff_format.h"
#include "workbook/xls/biff_record_stream.h"

namespace parvane::biff {

struct Bof {
  Version version = Version::kBiff8;
  std::uint16_t type = 0;  // a SubstreamType, or whatever else the file says
};

// Whether the id is that of a BOF record of any BIFF version.
bool IsBofId(std::uint16_t id);
inline bool IsBof(const Record& record) { return IsBofId(record.id); }

// The BOF record's version and substream type. Throws FileError for one that is no BOF, and for
// the versions before BIFF5 and unknown ones, naming what the file is.
Bof ReadBof(const std::filesystem::path& file, const Record& record);

}  // namespace parvane::biff
