// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "data/salary_history.h"

namespace parvane::testing {

// Histories whose reports the tests write and read back, named after what each shows.
struct NamedHistory {
  std::string name;
  SalaryHistory history;
};

std::vector<NamedHistory> ReportHistories();

}  // namespace parvane::testing
