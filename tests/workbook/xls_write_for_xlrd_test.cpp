// SPDX-License-Identifier: MIT
// Writes a workbook for the independent reader (xlrd) and a JSON file listing every cell written
// (an empty text as "blank": the writer leaves it out), so that check_xls_with_xlrd.py can compare
// the two. Usage: xls_write_for_xlrd_test out.xls out.json
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "workbook/xls/xls_writer.h"

namespace {

// One cell as it goes to both outputs. Cells sit in a plain list, so a place put twice in a sheet
// would be listed twice in the JSON although the workbook keeps one value; each place is put once.
struct Cell {
  std::uint32_t row;
  std::uint16_t column;
  parvane::CellValue value;
};

struct Sheet {
  std::string name;
  std::vector<Cell> cells;
};

void Put(Sheet& sheet, std::uint32_t row, std::uint16_t column, parvane::CellValue value) {
  sheet.cells.push_back(Cell{row, column, std::move(value)});
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// to_chars gives the shortest text that reads back as exactly the same double, so the comparison
// needs no tolerance. That text fits well within 64 bytes. Infinity and NaN have no JSON form, so
// the content must hold finite numbers only.
std::string JsonNumber(double number) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

std::vector<Sheet> Content() {
  Sheet data{"Data", {}};
  const std::vector<std::string> header = {"employer",         "surname", "given_name", "position",     "salary_paid",
                                           "taxable_benefits", "year",    "CPI",        "salary_change"};
  for (std::uint16_t c = 0; c < header.size(); ++c) Put(data, 0, c, header[c]);
  Put(data, 1, 0, "Hydro One");
  Put(data, 1, 4, 85000.5);
  Put(data, 1, 6, 2019);
  Put(data, 1, 7, -0.4);
  Put(data, 1, 8, "2019");
  // An empty text is written as no cell at all: a blank, not an empty text cell.
  Put(data, 1, 2, "");
  Put(data, 2, 4, 1e308);
  Put(data, 2, 6, 2020);

  Sheet unicode{"É Ñ Ö 漢", {}};
  Put(unicode, 0, 0, "É Ñ Ö 漢");
  Put(unicode, 1, 0, Repeat("漢", 32767));
  Put(unicode, 2, 0, Repeat("É", 32767));
  Put(unicode, 3, 0, Repeat("\xF0\x9F\x98\x80", 9000));
  Put(unicode, 4, 255, "quote \" backslash \\ tab \t");

  Sheet many{"Long string table", {}};
  for (std::uint32_t row = 0; row < 3000; ++row) {
    Put(many, row, 0, "string number " + std::to_string(row) + (row % 2 ? " 漢" : " É"));
    Put(many, row, 1, row * 0.5);
  }
  return {data, unicode, many, Sheet{"Empty", {}}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " out.xls out.json\n";
    return 2;
  }
  std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path());
  const auto sheets = Content();
  parvane::XlsWriter writer;
  std::string json = "{\"sheets\": [";
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const auto index = writer.AddSheet(sheets[s].name);
    json += (s ? ", " : "") + std::string("{\"name\": ") + JsonString(sheets[s].name) + ", \"cells\": [";
    for (std::size_t c = 0; c < sheets[s].cells.size(); ++c) {
      const Cell& cell = sheets[s].cells[c];
      writer.Write(index, cell.row, cell.column, cell.value);
      json += (c ? ", [" : "[") + std::to_string(cell.row) + ", " + std::to_string(cell.column) + ", ";
      json += cell.value.is_number()      ? "\"number\", " + JsonNumber(cell.value.number())
              : cell.value.text().empty() ? std::string("\"blank\", null")
                                          : "\"text\", " + JsonString(cell.value.text());
      json += "]";
    }
    json += "]}";
  }
  json += "]}\n";
  writer.Save(argv[1]);
  std::ofstream out(argv[2], std::ios::binary);
  out << json;
  return out ? 0 : 1;
}
