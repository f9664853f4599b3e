// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/report_columns.h"
#include "workbook/cell_value.h"

namespace parvane::fuzz {

// The report's columns, as the report names them.
inline constexpr const auto& kReportHeaders = report_columns;

// A report holds one row per year; a person's history never reaches this many.
inline constexpr std::size_t kMaxRecords = 1000;
// The longest text a cell holds in Excel, and so the longest the writer takes: it spans five
// SST records.
inline constexpr std::size_t kMaxTextUnits = 32767;

using Record = std::array<CellValue, kReportColumnCount>;

// Records from fuzzer bytes, decoded by hand so the g++ build needs no libFuzzer header:
// a 16-bit record count (at most kMaxRecords), then per cell a kind byte (number: 8 bytes of an
// IEEE double, so NaN, infinities and subnormals come up; text: a 16-bit length and the
// characters; otherwise empty). Decoding stops where the bytes end.
std::vector<Record> DecodeRecords(std::span<const std::uint8_t> bytes);

// The bytes DecodeRecords turns into these records (seeds). Texts hold characters below
// U+7F00 (U+0000 among them) or in U+10000..U+1FFFF.
std::vector<std::uint8_t> EncodeRecords(const std::vector<Record>& records);

}  // namespace parvane::fuzz
