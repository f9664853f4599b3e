// SPDX-License-Identifier: MIT
// Writes each test history's report into a folder, with the cells it must hold (as the histories
// state them, a blank as ["blank"]) as JSON beside it, so an independent reader can check them.
#include <fstream>
#include <iostream>

#include "report/report_workbook.h"
#include "tests/report/report_histories.h"
#include "workbook/number_format.h"

namespace {

// Writes a .xls report and a .json file of the same name for each shared history into the folder
// given as the only argument. The JSON is an array of rows, headers first, in which each cell is a
// pair of its kind and its value. The cell overload of Json uses the text overload for quoting.
std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Json(const parvane::testing::ReportCell& cell) {
  if (!cell) return "[\"blank\"]";
  return cell->is_text() ? "[\"text\", " + Json(cell->text()) + "]"
                         : "[\"number\", " + parvane::FormatNumber(cell->number()) + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_sample_reports FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& [name, history, report] : parvane::testing::ReportHistories()) {
    parvane::WriteReport(history, folder / (name + ".xls"));
    std::ofstream expected(folder / (name + ".json"));
    expected << "[";
    for (std::size_t r = 0; r < report.size(); ++r) {
      expected << (r ? ",\n [" : "[");
      for (std::size_t c = 0; c < report[r].size(); ++c) expected << (c ? ", " : "") << Json(report[r][c]);
      expected << "]";
    }
    expected << "]\n";
  }
  return 0;
}
