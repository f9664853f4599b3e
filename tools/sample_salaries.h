// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace parvane {

// One row of the sample salary workbook, in its column order.
struct SalaryRow {
  std::string employer;
  std::string surname;
  std::string given_name;
  std::string position;
  double salary_paid = 0;
  double taxable_benefits = 0;
  int year = 0;
};

// The sample's rows in sheet order (without the title row): a few thousand rows of fictional
// people, 2010-2024, shuffled with a fixed seed so every build writes the same workbook. The
// hand-written people described in tools/README.md are among them; tests rely on their rows.
std::vector<SalaryRow> SampleSalaryRows();

}  // namespace parvane
