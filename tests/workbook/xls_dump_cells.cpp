// SPDX-License-Identifier: MIT
// Prints what the .xls reader reads from one file as JSON, for compare_xls_with_xlrd.py:
// {"sheets": [{"name": …, "cells": [[row, column, "number" | "text", value], …]}, …]}, cells
// that read as empty left out, or {"error": …} when the reader refuses the file.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "workbook/file_error.h"
#include "workbook/xls/xls_reader.h"

namespace {

constexpr std::size_t kBiffColumns = 256;

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Python's json reads NaN and Infinity; %.17g gives back the same double.
std::string Json(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", number);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xls_dump_cells FILE.xls\n");
    return 2;
  }
  std::string out;
  try {
    const auto workbook = parvane::OpenXlsWorkbook(argv[1]);
    const auto names = workbook->sheet_names();
    out = "{\"sheets\": [";
    for (std::size_t sheet = 0; sheet < names.size(); ++sheet) {
      out += std::string(sheet ? ", " : "") + "{\"name\": " + Json(names[sheet]) + ", \"cells\": [";
      bool first = true;
      workbook->scan_sheet(sheet, kBiffColumns, [&](const parvane::RowView& row) {
        for (std::size_t column = 0; column < row.cells.size(); ++column) {
          const parvane::CellView& cell = row.cells[column];
          if (!cell.is_number && cell.text.empty()) continue;
          out += std::string(first ? "" : ", ") + "[" + std::to_string(row.index) + ", " + std::to_string(column) +
                 ", " + (cell.is_number ? "\"number\", " + Json(cell.number) : "\"text\", " + Json(cell.text)) + "]";
          first = false;
        }
      });
      out += "]}";
    }
    out += "]}";
  } catch (const parvane::FileError& error) {
    out = "{\"error\": " + Json(error.what()) + "}";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
