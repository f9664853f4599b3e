// SPDX-License-Identifier: MIT
#include "tests/report/report_histories.h"

namespace parvane::testing {
namespace {

// Builds the fixed histories the report tests share, through a helper that fills in what the cases
// do not vary, such as the names and the position. Tests also pick entries by index, so the order
// matters: 1 is the single year, 2 the three years.
YearRecord Record(CellValue year, double salary, std::optional<double> cpi, std::optional<double> change) {
  return YearRecord{
      {"MINISTRY OF ÉTUDES", "ABERNATHY", "CORDELIA", "Analyst", salary, 1200.5, std::move(year)}, 0, cpi, change};
}

}  // namespace

// Changes are percentages of the previous salary: 50000 to 55000 gives 10, then 49500 gives -10.
std::vector<NamedHistory> ReportHistories() {
  return {
      {"empty", {}},
      {"one_year", {{2019, Record(2019, 50000, 1.8, 1.8)}}},
      {"three_years",
       {{2019, Record(2019, 50000, 1.8, 1.8)},
        {2020, Record(2020, 55000, 1.2, 10)},
        {2021, Record(2021, 49500, 4.7, -10)}}},
      {"year_as_text", {{2019, Record("2019", 50000, 1.8, 1.8)}, {2020, Record("2020", 50500, 1.2, 1)}}},
      {"cpi_missing", {{2019, Record(2019, 50000, std::nullopt, std::nullopt)}, {2020, Record(2020, 51000, 1.2, 2)}}},
  };
}

}  // namespace parvane::testing
