// SPDX-License-Identifier: MIT
#include "tests/workbook/xlsx_test_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace parvane::testing {
namespace {

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
constexpr std::string_view kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
constexpr std::string_view kRelsHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
constexpr std::string_view kRelsSharedStrings =
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";

}  // namespace

std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) throw std::runtime_error("zip_source_buffer_create failed");
  std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) throw std::runtime_error("zip_open_from_source failed");
  // The archive now holds the source too; keep our reference past zip_close to read the bytes.
  zip_source_keep(buffer.get());
  for (const ZipEntry& entry : entries) {
    // libzip copies the bytes only at zip_close, so they must live until then: entries does.
    zip_source_t* data = zip_source_buffer(archive.get(), entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(data);
      throw std::runtime_error("zip_file_add failed for " + entry.name);
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive.get()) != 0) throw std::runtime_error("zip_close failed");
  archive.release();
  zip_stat_t stat;
  zip_source_stat(buffer.get(), &stat);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
  zip_source_open(buffer.get());
  const zip_int64_t n = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  if (n != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("reading the zip back failed");
  return bytes;
}

std::string SheetXml(std::string_view rows) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                     R"(<dimension ref="A1"/><sheetData>)") +
         std::string(rows) + "</sheetData></worksheet>";
}

std::string SharedStringsXml(const std::vector<std::string>& items) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
                    std::to_string(items.size()) + R"(" uniqueCount=")" + std::to_string(items.size()) + R"(">)";
  for (const std::string& item : items) xml += "<si>" + item + "</si>";
  return xml + "</sst>";
}

std::vector<ZipEntry> StandardPackage(std::string sheet_xml, std::string shared_strings) {
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml", std::string(kContentTypes)},
      {"_rels/.rels", std::string(kPackageRels)},
      {"xl/workbook.xml", std::string(kWorkbook)},
      {"xl/_rels/workbook.xml.rels",
       std::string(kRelsHead) + (shared_strings.empty() ? "" : std::string(kRelsSharedStrings)) + "</Relationships>"},
      {"xl/worksheets/sheet1.xml", std::move(sheet_xml)},
  };
  if (!shared_strings.empty()) entries.push_back({"xl/sharedStrings.xml", std::move(shared_strings)});
  return entries;
}

void SetMember(std::vector<ZipEntry>& entries, std::string_view name, std::string content) {
  for (ZipEntry& entry : entries) {
    if (entry.name == name) {
      entry.content = std::move(content);
      return;
    }
  }
  throw std::runtime_error("no member " + std::string(name));
}

void RemoveMember(std::vector<ZipEntry>& entries, std::string_view name) {
  std::erase_if(entries, [&](const ZipEntry& entry) { return entry.name == name; });
}

std::vector<std::vector<CellValue>> ReadRows(Workbook& workbook, std::size_t sheet, std::size_t column_limit,
                                             std::size_t width, SheetExtent* extent) {
  std::vector<std::vector<CellValue>> rows;
  const SheetExtent found = workbook.scan_sheet(sheet, column_limit, [&](const RowView& row) {
    if (row.index != rows.size()) throw std::runtime_error("row " + std::to_string(row.index) + " out of sequence");
    if (row.cells.size() > column_limit) throw std::runtime_error("row wider than the column limit");
    std::vector<CellValue> values;
    for (std::size_t c = 0; c < width; ++c) values.push_back(row.cell(c).to_value());
    rows.push_back(std::move(values));
  });
  if (extent) *extent = found;
  return rows;
}

}  // namespace parvane::testing
