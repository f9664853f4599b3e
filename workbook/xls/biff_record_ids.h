// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "workbook/xls/biff8_records.h"

namespace parvane::biff {

// Record identifiers the reader acts on, in BIFF5 and BIFF8 alike; those the writer also writes
// are its own constants.
constexpr std::uint16_t kBofId = biff8::kBofId;
constexpr std::uint16_t kEofId = biff8::kEofId;
constexpr std::uint16_t kCodePageId = biff8::kCodePageId;
constexpr std::uint16_t kFilePassId = biff8::kFilePassId;
constexpr std::uint16_t kBoundSheetId = biff8::kBoundSheetId;
constexpr std::uint16_t kSstId = biff8::kSstId;
constexpr std::uint16_t kContinueId = biff8::kContinueId;
constexpr std::uint16_t kDimensionsId = biff8::kDimensionsId;
constexpr std::uint16_t kNumberId = biff8::kNumberId;
constexpr std::uint16_t kLabelSstId = biff8::kLabelSstId;
constexpr std::uint16_t kLabelId = 0x0204;
constexpr std::uint16_t kRStringId = 0x00D6;
constexpr std::uint16_t kRkId = 0x027E;
constexpr std::uint16_t kMulRkId = 0x00BD;
constexpr std::uint16_t kFormulaId = 0x0006;
constexpr std::uint16_t kStringId = 0x0207;
constexpr std::uint16_t kBoolErrId = 0x0205;
constexpr std::uint16_t kBlankId = 0x0201;
constexpr std::uint16_t kMulBlankId = 0x00BE;
constexpr std::uint16_t kWsBoolId = 0x0081;
// What may lie between a FORMULA record and the STRING record holding its text.
constexpr std::uint16_t kArrayId = 0x0221;
constexpr std::uint16_t kShrFmlaId = 0x04BC;
constexpr std::uint16_t kTableId = 0x0236;
// The BOF records of the versions before BIFF5, told apart by their ids alone.
constexpr std::uint16_t kBiff2BofId = 0x0009;
constexpr std::uint16_t kBiff3BofId = 0x0209;
constexpr std::uint16_t kBiff4BofId = 0x0409;

// The record's name for errors ("SST"), or an empty view for a record the reader does not know.
std::string_view RecordName(std::uint16_t id);

}  // namespace parvane::biff
