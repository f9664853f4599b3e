// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "workbook/cell_value.h"

namespace parvane {

// Column positions of the salaries sheet.
enum SalaryColumn : std::size_t {
  kEmployer = 0,
  kSurname = 1,
  kGivenName = 2,
  kPosition = 3,
  kSalaryPaid = 4,
  kTaxableBenefits = 5,
  kYear = 6,
};

// The salaries sheet always has these seven columns; cells further right are not part of a row.
inline constexpr std::size_t kSalaryColumnCount = 7;

// One row of the salaries sheet: employer, surname, given_name, position, salary_paid,
// taxable_benefits, year; a cell missing from a short row is empty text.
using SalaryRow = std::array<CellValue, kSalaryColumnCount>;

SalaryRow ToSalaryRow(const RowView& row);

// The text a name or position cell takes part with: its text, or a number as a person writes it.
// The text lives in `scratch` or where the cell's does.
std::string_view CellText(const CellView& cell, std::string& scratch);

}  // namespace parvane
