// SPDX-License-Identifier: MIT
// Writes each test history's report into a folder, with the cells it must hold as JSON beside it,
// so an independent reader can check them.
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

// Numbers are quoted as well, so the reader gets the digits FormatNumber chose, and the kind tells
// 2019 from the text "2019".
std::string Json(const parvane::CellValue& cell) {
  return cell.is_text() ? "[\"text\", " + Json(cell.text()) + "]"
                        : "[\"number\", " + parvane::FormatNumber(cell.number()) + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_sample_reports FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& [name, history] : parvane::testing::ReportHistories()) {
    parvane::WriteReport(history, folder / (name + ".xls"));
    std::ofstream expected(folder / (name + ".json"));
    // Opens the outer array and the header row together. Each year then brings its own leading
    // comma, so an empty history still gives valid JSON.
    expected << "[[";
    for (std::size_t c = 0; c < parvane::out_headers.size(); ++c)
      expected << (c ? ", " : "") << Json(parvane::CellValue(parvane::out_headers[c]));
    expected << "]";
    for (const auto& [year, record] : history) {
      expected << ",\n [";
      const auto values = record.values();
      for (std::size_t c = 0; c < values.size(); ++c) expected << (c ? ", " : "") << Json(values[c]);
      expected << "]";
    }
    expected << "]\n";
  }
  return 0;
}
