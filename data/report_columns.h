// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "data/salary_row.h"

namespace parvane {

// The report's columns after the salaries sheet's seven, which come first at their own places
// (SalaryColumn): the year's CPI change, then its salary change.
enum ReportColumn : std::size_t {
  kCpi = kSalaryColumnCount,
  kSalaryChange = kSalaryColumnCount + 1,
};

inline constexpr std::size_t kReportColumnCount = kSalaryChange + 1;

// The name of each report column, at its place: the report's headers, and the names the chart
// and its readout show, so that each reads as the report does.
inline constexpr std::array<std::string_view, kReportColumnCount> report_columns = {
    "employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year", "CPI", "salary_change",
};

}  // namespace parvane
