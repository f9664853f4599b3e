// SPDX-License-Identifier: MIT
#include "tests/workbook/xlsx_test_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace parvane::testing {
namespace {

// Builds xlsx packages in memory for tests, rewrites their zip headers by hand, and reads sheets
// back as plain values. StandardPackage gives a list of entries that SetMember and RemoveMember
// can alter before BuildZip has libzip pack them into bytes. Relaid takes such bytes, splits them
// with ParseZip into names, CRCs and still-packed data, and writes the records again field by
// field, so a test can have zip64 fields, data descriptors or untrue sizes. Both builders pass
// their finished bytes to KeepAsXlsxSeed before returning them. ReadRows starts from an open
// Workbook instead.
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
// Drops an archive without writing it, which is what an exception inside BuildZip needs. A
// successful zip_close has already freed the handle, so this deleter must not run after one.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Types are given by extension alone, so another .xml or .rels part needs no entry of its own
// here.
constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
// This Target is relative to the package root, while the Targets in the workbook's rels are
// relative to xl/.
constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The sheet's r:id must equal the Id in kRelsHead: that pair leads from "Sheet1" to
// worksheets/sheet1.xml.
constexpr std::string_view kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Left without its closing tag, so that StandardPackage can add kRelsSharedStrings before it ends
// the element.
constexpr std::string_view kRelsHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
constexpr std::string_view kRelsSharedStrings =
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";

// Zip record signatures and the fields this file reads or writes.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kHasDataDescriptor = 0x0008;
constexpr std::uint16_t kVersionPlain = 20;
constexpr std::uint16_t kVersionZip64 = 45;
// In a 32-bit size field this value sends the reader to the zip64 extra field for the real size.
constexpr std::uint32_t kSizeInZip64 = 0xFFFFFFFF;
// The fixed part only: the name and the extra field follow it, with their lengths stored inside
// it.
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndOfDirectoryBytes = 22;

// Zip integers are little-endian, so the loop starts at the highest byte: 50 4B 01 02 gives
// 0x02014b50. A field that would run past the end throws instead of being read.
std::uint64_t Get(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  if (at + static_cast<std::size_t>(width) > bytes.size()) throw std::runtime_error("the zip ends inside a header");
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The inverse of Get, lowest byte first. Bits above `width` bytes are dropped, so 0x100000005
// written in 4 bytes becomes 05 00 00 00.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// `data` stays packed as it was found, so `method`, `crc` and the unpacked `size` have to travel
// with it.
struct ParsedMember {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::vector<std::uint8_t> data;
};

// The members of a zip libzip wrote: no zip64, no descriptors, no comments.
std::vector<ParsedMember> ParseZip(const std::vector<std::uint8_t>& zip) {
  if (zip.size() < kEndOfDirectoryBytes) throw std::runtime_error("too short for a zip");
  // Without an archive comment the end record is exactly the last 22 bytes, so no backward search
  // for its signature is needed.
  const std::size_t end = zip.size() - kEndOfDirectoryBytes;
  if (Get(zip, end, 4) != kEndOfDirectory) throw std::runtime_error("the zip has a comment or no end record");
  // The end record holds the total member count at offset 10 and the start of the central
  // directory at offset 16.
  const auto count = static_cast<std::size_t>(Get(zip, end + 10, 2));
  auto at = static_cast<std::size_t>(Get(zip, end + 16, 4));
  std::vector<ParsedMember> members;
  for (std::size_t i = 0; i < count; ++i) {
    if (Get(zip, at, 4) != kCentralHeader) throw std::runtime_error("no central header where one should be");
    ParsedMember member;
    member.method = static_cast<std::uint16_t>(Get(zip, at + 10, 2));
    member.crc = static_cast<std::uint32_t>(Get(zip, at + 16, 4));
    const auto packed = static_cast<std::size_t>(Get(zip, at + 20, 4));
    member.size = Get(zip, at + 24, 4);
    const auto name_bytes = static_cast<std::size_t>(Get(zip, at + 28, 2));
    const auto extra_bytes = static_cast<std::size_t>(Get(zip, at + 30, 2));
    const auto comment_bytes = static_cast<std::size_t>(Get(zip, at + 32, 2));
    const auto local = static_cast<std::size_t>(Get(zip, at + 42, 4));
    member.name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + kCentralHeaderBytes),
                       zip.begin() + static_cast<std::ptrdiff_t>(at + kCentralHeaderBytes + name_bytes));
    // The local header has its own name and extra lengths, and its extra field may differ in
    // length from the central one, so both are read from there. A header at 0 with the 19-byte
    // name "[Content_Types].xml" and no extra field puts the data at 30 + 19 = 49.
    const std::size_t data = local + kLocalHeaderBytes + static_cast<std::size_t>(Get(zip, local + 26, 2)) +
                             static_cast<std::size_t>(Get(zip, local + 28, 2));
    if (data + packed > zip.size()) throw std::runtime_error("a member's data runs past the zip");
    member.data.assign(zip.begin() + static_cast<std::ptrdiff_t>(data),
                       zip.begin() + static_cast<std::ptrdiff_t>(data + packed));
    members.push_back(std::move(member));
    // Central headers lie end to end, so all three variable parts count towards the step, even
    // though the extra field and comment are not kept.
    at += kCentralHeaderBytes + name_bytes + extra_bytes + comment_bytes;
  }
  return members;
}

}  // namespace

// Layouts are matched by member name: the first match wins, and a layout that names no member has
// no effect. Members keep their order. Local records go straight to `out` while central headers
// collect in `directory`, because the directory has to follow the last member's data.
std::vector<std::uint8_t> Relaid(const std::vector<std::uint8_t>& zip, const std::vector<MemberLayout>& layouts) {
  std::vector<ParsedMember> members = ParseZip(zip);
  std::vector<MemberLayout> chosen;
  for (const ParsedMember& member : members) {
    const auto found =
        std::find_if(layouts.begin(), layouts.end(), [&](const MemberLayout& l) { return l.name == member.name; });
    MemberLayout plain;
    plain.name = member.name;
    chosen.push_back(found == layouts.end() ? plain : *found);
  }
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> directory;
  for (std::size_t i = 0; i < members.size(); ++i) {
    ParsedMember& member = members[i];
    const MemberLayout& layout = chosen[i];
    // A limit above the real length leaves the data whole. `packed` is taken after the cut, so 100
    // bytes cut to 40 are declared as 40, while the CRC and unpacked size still describe the full
    // content.
    if (layout.kept_compressed_bytes) member.data.resize(std::min(member.data.size(), *layout.kept_compressed_bytes));
    const std::uint64_t size = layout.declared_size.value_or(member.size);
    const std::uint64_t packed = member.data.size();
    const auto version = layout.zip64 ? kVersionZip64 : kVersionPlain;
    const auto flags = layout.data_descriptor ? kHasDataDescriptor : std::uint16_t{0};
    const std::size_t local_at = out.size();

    Put(out, kLocalHeader, 4);
    Put(out, version, 2);
    Put(out, flags, 2);
    Put(out, member.method, 2);
    Put(out, 0, 4);  // time and date
    const bool sizes_here = !layout.data_descriptor;
    Put(out, sizes_here ? member.crc : 0, 4);
    // The zip64 marker goes in even when a descriptor follows; the zeros then stand in the extra
    // field instead.
    Put(out, layout.zip64 ? kSizeInZip64 : sizes_here ? packed : 0, 4);
    Put(out, layout.zip64 ? kSizeInZip64 : sizes_here ? size : 0, 4);
    Put(out, member.name.size(), 2);
    // 4 bytes of id and length plus two 8-byte sizes make 20; the length written inside the field
    // counts only the 16 after it.
    Put(out, layout.zip64 ? 20 : 0, 2);
    out.insert(out.end(), member.name.begin(), member.name.end());
    if (layout.zip64) {
      Put(out, kZip64ExtraId, 2);
      Put(out, 16, 2);
      // The zip64 field puts the unpacked size first, the reverse of the 32-bit fields above.
      Put(out, sizes_here ? size : 0, 8);
      Put(out, sizes_here ? packed : 0, 8);
    }
    out.insert(out.end(), member.data.begin(), member.data.end());
    if (layout.data_descriptor) {
      // Zip64 widens the descriptor's sizes, so the whole descriptor takes 24 bytes instead of 16.
      const int width = layout.zip64 ? 8 : 4;
      Put(out, kDataDescriptor, 4);
      Put(out, member.crc, 4);
      Put(out, packed, width);
      Put(out, size, width);
    }

    // The central header carries the CRC and sizes even for a member with a descriptor, so a
    // reader that starts from the directory does not need the descriptor.
    Put(directory, kCentralHeader, 4);
    Put(directory, version, 2);  // made by
    Put(directory, version, 2);  // needed
    Put(directory, flags, 2);
    Put(directory, member.method, 2);
    Put(directory, 0, 4);
    Put(directory, member.crc, 4);
    Put(directory, layout.zip64 ? kSizeInZip64 : packed, 4);
    Put(directory, layout.zip64 ? kSizeInZip64 : size, 4);
    Put(directory, member.name.size(), 2);
    Put(directory, layout.zip64 ? 20 : 0, 2);
    Put(directory, 0, 2);  // comment
    Put(directory, 0, 2);  // disk
    Put(directory, 0, 2);  // internal attributes
    Put(directory, 0, 4);  // external attributes
    Put(directory, local_at, 4);
    directory.insert(directory.end(), member.name.begin(), member.name.end());
    if (layout.zip64) {
      Put(directory, kZip64ExtraId, 2);
      Put(directory, 16, 2);
      Put(directory, size, 8);
      Put(directory, packed, 8);
    }
  }
  // Taken before the directory is appended, so it is the offset where the directory starts.
  const std::size_t directory_at = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  Put(out, kEndOfDirectory, 4);
  // Two zero disk numbers, then the member count twice, for this disk and for the whole archive,
  // as the archive has one disk.
  Put(out, 0, 2);
  Put(out, 0, 2);
  Put(out, members.size(), 2);
  Put(out, members.size(), 2);
  Put(out, directory.size(), 4);
  Put(out, directory_at, 4);
  Put(out, 0, 2);
  KeepAsXlsxSeed(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  return out;
}

// `buffer` is declared before `archive` so that it is destroyed after it. On a throw the archive
// is discarded first, then our reference to the source is dropped.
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
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier member instead of failing. The
    // archive owns `data` only once the call succeeds, so the failure branch has to free it.
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(data);
      throw std::runtime_error("zip_file_add failed for " + entry.name);
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                             entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive.get()) != 0) throw std::runtime_error("zip_close failed");
  // zip_close freed the archive on success, so the pointer is let go without running zip_discard
  // on it.
  archive.release();
  zip_stat_t stat;
  zip_source_stat(buffer.get(), &stat);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
  zip_source_open(buffer.get());
  const zip_int64_t n = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  // A short read or an error (-1) both differ from the expected size, so one comparison covers
  // them.
  if (n != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("reading the zip back failed");
  KeepAsXlsxSeed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return bytes;
}

// The dimension stays A1 whatever `rows` holds, so it does not tell a reader the sheet's real
// extent.
std::string SheetXml(std::string_view rows) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                     R"(<dimension ref="A1"/><sheetData>)") +
         std::string(rows) + "</sheetData></worksheet>";
}

// Both counts are the number of items, repeated ones included: "x", "x", "y" gives 3 and 3.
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
  // The same test decides the relationship above, so the part and the reference to it appear
  // together or not at all.
  if (!shared_strings.empty()) entries.push_back({"xl/sharedStrings.xml", std::move(shared_strings)});
  return entries;
}

// Replaces the first match. A missing name throws, so a misspelt one cannot leave the package
// silently unchanged.
void SetMember(std::vector<ZipEntry>& entries, std::string_view name, std::string content) {
  for (ZipEntry& entry : entries) {
    if (entry.name == name) {
      entry.content = std::move(content);
      return;
    }
  }
  throw std::runtime_error("no member " + std::string(name));
}

// Removes each entry with this name and, unlike SetMember, accepts that there is none.
void RemoveMember(std::vector<ZipEntry>& entries, std::string_view name) {
  std::erase_if(entries, [&](const ZipEntry& entry) { return entry.name == name; });
}

std::vector<std::vector<CellValue>> ReadRows(Workbook& workbook, std::size_t sheet, std::size_t column_limit,
                                             std::size_t width, SheetExtent* extent) {
  std::vector<std::vector<CellValue>> rows;
  const SheetExtent found = workbook.scan_sheet(sheet, column_limit, [&](const RowView& row) {
    // rows.size() is the next index due, so a sheet that yields row 0 and then row 2 throws at the
    // second, as does one that repeats a row.
    if (row.index != rows.size()) throw std::runtime_error("row " + std::to_string(row.index) + " out of sequence");
    if (row.cells.size() > column_limit) throw std::runtime_error("row wider than the column limit");
    std::vector<CellValue> values;
    // `width` is independent of the row's own cell count: a shorter row is asked for cells past
    // its end, and a longer one is cut to `width`.
    for (std::size_t c = 0; c < width; ++c) values.push_back(row.cell(c).to_value());
    rows.push_back(std::move(values));
  });
  // Reached only when the scan finishes, so a throw leaves the caller's extent as it was.
  if (extent) *extent = found;
  return rows;
}

}  // namespace parvane::testing
