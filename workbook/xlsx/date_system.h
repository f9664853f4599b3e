// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace parvane {

// How a workbook numbers its days, as workbook.xml's workbookPr says (date1904): day 1 is
// 1900-01-01, or day 0 is 1904-01-01. Either way the time of day is the fraction.
enum class DateSystem { From1900, From1904 };

// The serial number of an ISO 8601 date, date and time, or time alone, as writers put them in
// a date cell: "2021-01-01", "2021-01-01T10:10:10", "2021-01-01T10:10:10.250Z", "10:10". The 1900
// system counts 1900-02-29, a day that never was, as day 60, so every day from 1900-03-01 on is
// one more than the days since 1899-12-31; .xls files hold the same numbers. Years have four
// digits, minutes and seconds are optional in that order, a "Z" may end a time; an offset from
// UTC, or anything else, gives nullopt.
std::optional<double> DateSerial(std::string_view iso, DateSystem system);

}  // namespace parvane
