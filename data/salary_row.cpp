// SPDX-License-Identifier: MIT
#include "data/salary_row.h"

namespace parvane {

SalaryRow ToSalaryRow(const RowView& row) {
  SalaryRow record;
  for (std::size_t c = 0; c < kSalaryColumnCount; ++c) record[c] = row.cell(c).to_value();
  return record;
}

}  // namespace parvane
