// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

#include "workbook/cell_value.h"

namespace parvane {

// A diagnostic line for a row of cells: values in square brackets, separated by ", ", texts in
// single quotes, numbers as a person writes them: ['ACME', 85000, 2019].
std::string TraceLine(std::span<const CellValue> values);

// The years line: [2019, 2020, 2021].
std::string YearsLine(std::span<const long> years);

}  // namespace parvane
