// SPDX-License-Identifier: MIT
// Writes the sample salary workbook, Salaries.xlsx, with libxlsxwriter.
#include <xlsxwriter.h>

#include <array>
#include <memory>
#include <string>

#include "tools/sample_salaries.h"
#include "tools/write_once.h"
#include "workbook/file_error.h"

namespace {

// Closing is what writes the file; a workbook abandoned on an error is closed without a look at
// the result, since the half-made file is removed anyway.
struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookOwner = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// 2024-01-01 00:00:00 UTC. The creation time goes into the package's properties; a fixed one
// keeps the file the same from build to build.
constexpr time_t kCreated = 1704067200;

constexpr std::array<const char*, 7> kTitles{
    "employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year",
};

void Check(const std::filesystem::path& path, lxw_error error, const std::string& place) {
  if (error != LXW_NO_ERROR) throw parvane::WriteError(path, place, lxw_strerror(error));
}

void WriteSalaries(const std::filesystem::path& path) {
  WorkbookOwner workbook(workbook_new(path.c_str()));
  if (!workbook) throw parvane::WriteError(path, "", "libxlsxwriter cannot create the workbook");
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>("Sample salaries (fictional people)");
  properties.created = kCreated;
  Check(path, workbook_set_properties(workbook.get(), &properties), "properties");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  if (sheet == nullptr) throw parvane::WriteError(path, "", "libxlsxwriter cannot add a worksheet");

  for (lxw_col_t column = 0; column < kTitles.size(); ++column) {
    Check(path, worksheet_write_string(sheet, 0, column, kTitles[column], nullptr), "title row");
  }
  lxw_row_t row = 1;
  for (const parvane::SalaryRow& salary : parvane::SampleSalaryRows()) {
    const std::string place = "row " + std::to_string(row + 1);
    Check(path, worksheet_write_string(sheet, row, 0, salary.employer.c_str(), nullptr), place);
    Check(path, worksheet_write_string(sheet, row, 1, salary.surname.c_str(), nullptr), place);
    Check(path, worksheet_write_string(sheet, row, 2, salary.given_name.c_str(), nullptr), place);
    Check(path, worksheet_write_string(sheet, row, 3, salary.position.c_str(), nullptr), place);
    Check(path, worksheet_write_number(sheet, row, 4, salary.salary_paid, nullptr), place);
    Check(path, worksheet_write_number(sheet, row, 5, salary.taxable_benefits, nullptr), place);
    Check(path, worksheet_write_number(sheet, row, 6, salary.year, nullptr), place);
    ++row;
  }
  Check(path, workbook_close(workbook.release()), "closing");
}

}  // namespace

int main(int argc, char** argv) { return parvane::WriteOnceMain(argc, argv, "Salaries.xlsx", WriteSalaries); }
