// SPDX-License-Identifier: MIT
#include "tests/report/report_histories.h"

namespace parvane::testing {
namespace {

// The year is passed as a cell so that a history can hold 2019 as a number or as text. CPI and
// change are stored as given and not worked out, so a case has to state figures that agree with
// its salaries.
YearRecord Record(CellValue year, double salary, std::optional<double> cpi, std::optional<double> change) {
  return YearRecord{
      {"MINISTRY OF ÉTUDES", "ABERNATHY", "CORDELIA", "Analyst", salary, 1200.5, std::move(year)}, 0, cpi, change};
}

// The report's first row, as a person opening it reads it.
const std::vector<ReportCell> kHeader = {"employer",         "surname", "given_name", "position",     "salary_paid",
                                         "taxable_benefits", "year",    "CPI",        "salary_change"};

// A year's row of the report as Record's history gives it.
std::vector<ReportCell> Row(CellValue salary, CellValue year, ReportCell cpi, ReportCell change) {
  // The texts and the 1200.5 repeat what Record puts in its row. A change to one needs the same
  // change in the other.
  return {"MINISTRY OF ÉTUDES", "ABERNATHY", "CORDELIA", "Analyst", salary, 1200.5, year, cpi, change};
}

}  // namespace

// Tests pick entries by position, one_year as [1] and three_years as [2], so new histories belong
// at the end. The names also serve as GoogleTest names and file names, which limits them to
// letters, digits and underscores. Changes follow the salaries: 50000 to 55000 is 10, and 55000 to
// 49500 is -10.
std::vector<NamedHistory> ReportHistories() {
  return {
      {"empty", {}, {kHeader}},
      {"one_year", {{2019, Record(2019, 50000, 1.8, 1.8)}}, {kHeader, Row(50000, 2019, 1.8, 1.8)}},
      {"three_years",
       {{2019, Record(2019, 50000, 1.8, 1.8)},
        {2020, Record(2020, 55000, 1.2, 10)},
        {2021, Record(2021, 49500, 4.7, -10)}},
       {kHeader, Row(50000, 2019, 1.8, 1.8), Row(55000, 2020, 1.2, 10), Row(49500, 2021, 4.7, -10)}},
      {"year_as_text",
       {{2019, Record("2019", 50000, 1.8, 1.8)}, {2020, Record("2020", 50500, 1.2, 1)}},
       {kHeader, Row(50000, "2019", 1.8, 1.8), Row(50500, "2020", 1.2, 1)}},
      {"cpi_missing",
       {{2019, Record(2019, 50000, std::nullopt, std::nullopt)}, {2020, Record(2020, 51000, 1.2, 2)}},
       {kHeader, Row(50000, 2019, kBlank, kBlank), Row(51000, 2020, 1.2, 2)}},
  };
}

}  // namespace parvane::testing
