// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/salary_history.h"

namespace parvane::testing {

// A cell of a report as the file must hold it: a text cell, a number cell, or none at all (a
// blank, which reads back as empty text but is no empty text cell).
using ReportCell = std::optional<CellValue>;
inline constexpr std::nullopt_t kBlank = std::nullopt;

// Histories whose reports the tests write and read back, named after what each shows, with the
// report each must give: its rows, the header row first, each of the nine columns, stated here
// rather than made by the code under test.
struct NamedHistory {
  std::string name;
  SalaryHistory history;
  std::vector<std::vector<ReportCell>> report;
};

std::vector<NamedHistory> ReportHistories();

}  // namespace parvane::testing
