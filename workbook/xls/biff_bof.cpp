// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_bof.h"

#include <cstdio>
#include <string>

#include "workbook/xls/biff_format.h"

namespace parvane::biff {
namespace {

// vers and dt, two bytes each: all this reader needs of the record.
constexpr std::size_t kBofBytesRead = 4;

// "0x0600".
std::string VersionText(std::uint16_t version) {
  // Seven characters are the most this writes: "0x", four hex digits and the terminator. A 16-bit
  // value cannot need a fifth digit.
  char shown[8];
  std::snprintf(shown, sizeof shown, "0x%04X", version);
  return shown;
}

constexpr const char* kOlderProblemEnd = ", which this program does not read (Excel 5.0 and later workbooks only)";

}  // namespace

bool IsBofId(std::uint16_t id) { return id == kBofId || id == kBiff2BofId || id == kBiff3BofId || id == kBiff4BofId; }

// Takes the BIFF generation from the record id first, since the versions before BIFF5 each have an
// id of their own, and only then from the version field. The cases without a break rely on Fail
// not returning.
Bof ReadBof(const std::filesystem::path& file, const Record& record) {
  switch (record.id) {
    case kBofId: break;
    case kBiff2BofId: Fail(file, record, std::string("the file is an Excel 2.x worksheet (BIFF2)") + kOlderProblemEnd);
    case kBiff3BofId: Fail(file, record, std::string("the file is an Excel 3.0 worksheet (BIFF3)") + kOlderProblemEnd);
    case kBiff4BofId: Fail(file, record, std::string("the file is an Excel 4.0 worksheet (BIFF4)") + kOlderProblemEnd);
    default: Fail(file, record, "expected a BOF record");
  }
  // Checked only after the id, so an older workbook is named as such even when its BOF is short.
  // The two reads below need these four bytes.
  RequireAtLeast(file, record, kBofBytesRead);
  const std::uint16_t version = Le16(record.data, 0);
  const std::uint16_t type = Le16(record.data, 2);
  if (version == kBiff8Version) return Bof{Version::kBiff8, type};
  if (version == kBiff5Version) return Bof{Version::kBiff5, type};
  Fail(file, record,
       "unknown BIFF version " + VersionText(version) + " (expected " + VersionText(kBiff5Version) + " or " +
           VersionText(kBiff8Version) + ")");
}

}  // namespace parvane::biff
