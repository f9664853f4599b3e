// SPDX-License-Identifier: MIT
// Writes the sample salary workbook, Salaries.xlsx, with libxlsxwriter.
#include <xlsxwriter.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tools/sample_salaries.h"
#include "tools/write_once.h"
#include "workbook/file_error.h"
#include "workbook/table.h"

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

// libxlsxwriter writes each part to a temporary file before zipping it and does not check those
// writes: on a full disk it packs a sheet cut short and reports success. So the workbook counts as
// written only once it reads back whole, with every row.
void CheckReadsBack(const std::filesystem::path& path, std::size_t rows) {
  std::size_t read = 0;
  try {
    read = parvane::Table::Read(path, "Sheet1").row_count();
  } catch (const parvane::FileError& error) {
    throw parvane::WriteError(path, "reading it back",
                              error.place().empty() ? error.problem() : error.place() + ": " + error.problem());
  }
  if (read != rows) {
    throw parvane::WriteError(path, "reading it back",
                              std::to_string(read) + " rows read of the " + std::to_string(rows) + " written");
  }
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
  const std::vector<parvane::SalaryRow> rows = parvane::SampleSalaryRows();
  lxw_row_t row = 1;
  for (const parvane::SalaryRow& salary : rows) {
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
  CheckReadsBack(path, rows.size());
}

}  // namespace

int main(int argc, char** argv) { return parvane::WriteOnceMain(argc, argv, "Salaries.xlsx", WriteSalaries); }
