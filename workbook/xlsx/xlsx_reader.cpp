// SPDX-License-Identifier: MIT
#include "workbook/xlsx/xlsx_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "workbook/file_error.h"
#include "workbook/xlsx/inflate_stream.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_scan.h"
#include "workbook/xlsx/xlsx_package_parts.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane {
namespace {

// A worksheet part unpacked: a full sheet (1,048,576 rows of a few dozen cells) is well under
// 4 GiB of XML; past that the member is a zip bomb, not a sheet.
constexpr std::uint64_t kMaxWorksheetPartBytes = 4ULL * 1024 * 1024 * 1024;
// workbook.xml and the .rels parts list sheets and relationships: a few KB each, even with
// thousands of sheets well under 1 MB. 16 MiB bounds them far above any real file.
constexpr std::uint64_t kMaxPackagePartBytes = 16ULL * 1024 * 1024;
// Shared strings up to this size are held unpacked while they are parsed: a table of a million
// distinct names is about 30 MB of XML.
constexpr std::uint64_t kMaxHeldSharedStringsBytes = 64ULL * 1024 * 1024;

constexpr std::string_view kUsualWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kPackageRelationships = "_rels/.rels";

bool TypeIs(const Relationship& relationship, std::string_view kind) {
  const std::string_view type = relationship.type;
  return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

// Sheets that hold no cells to read (charts, dialogs, old macro sheets) are known only by the
// type of their relationship: the <sheet> element is the same for every kind. Both the
// transitional and the strict namespace are in use.
constexpr std::array<std::string_view, 2> kRelationshipNamespaces = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/",
};
constexpr std::array<std::string_view, 4> kSheetKindsWithoutCells = {"chartsheet", "dialogsheet", "xlMacrosheet",
                                                                     "xlIntlMacrosheet"};

bool HoldsNoCells(const Relationship& relationship) {
  const std::string_view type = relationship.type;
  for (const std::string_view space : kRelationshipNamespaces) {
    if (!type.starts_with(space)) continue;
    for (const std::string_view kind : kSheetKindsWithoutCells) {
      if (type.substr(space.size()) == kind) return true;
    }
  }
  return false;
}

struct SheetPart {
  std::string name;
  std::string member;
};

class XlsxWorkbook final : public Workbook {
 public:
  explicit XlsxWorkbook(ZipPackage package) : package_(std::move(package)) {
    const std::string workbook_part = find_workbook_part();
    const auto workbook_xml = read_small_part(workbook_part);
    const WorkbookPart workbook = ParseWorkbookPart(workbook_xml, package_.file(), workbook_part);
    dates_ = workbook.dates;
    const std::vector<WorkbookSheet>& listed = workbook.sheets;
    if (listed.empty()) throw ReadError(package_.file(), workbook_part, "the workbook lists no sheets");

    const std::string rels_part = RelationshipsPartOf(workbook_part);
    const std::vector<Relationship> relationships =
        ParseRelationships(read_small_part(rels_part), package_.file(), rels_part);
    for (const WorkbookSheet& sheet : listed) {
      const Relationship* found = nullptr;
      for (const Relationship& r : relationships) {
        if (r.id == sheet.relationship_id && !r.external) found = &r;
      }
      if (!found) {
        throw ReadError(package_.file(), rels_part,
                        "no relationship '" + sheet.relationship_id + "' for sheet '" + sheet.name + "'");
      }
      // Left out of the index altogether, so that sheet 0 is the first sheet with cells.
      if (HoldsNoCells(*found)) continue;
      sheets_.push_back(SheetPart{sheet.name, ResolveTarget(workbook_part, found->target)});
    }
    if (sheets_.empty()) {
      throw ReadError(package_.file(), workbook_part,
                      "the workbook lists no worksheet, only chart, dialog or macro sheets");
    }
    for (const Relationship& r : relationships) {
      if (TypeIs(r, "sharedStrings") && !r.external) shared_strings_part_ = ResolveTarget(workbook_part, r.target);
    }
  }

  const std::filesystem::path& path() const override { return package_.file(); }

  std::vector<std::string> sheet_names() const override {
    std::vector<std::string> names;
    for (const SheetPart& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

  SheetExtent scan_sheet(std::size_t sheet, std::size_t column_limit, const RowHandler& on_row) override {
    if (sheet >= sheets_.size()) {
      throw ReadError(package_.file(), "", "the workbook has no sheet number " + std::to_string(sheet + 1));
    }
    std::optional<std::string> strings_xml = unpack_shared_strings();
    const SheetPart& part = sheets_[sheet];
    const ZipMember member = require(part.member);
    InflateStream stream(package_, member, kMaxWorksheetPartBytes, InflateStream::Mode::AheadThread);
    const SharedStrings& strings = shared_strings(strings_xml);
    return ScanWorksheet(stream, strings, dates_, column_limit, on_row, package_.file(), part.member);
  }

 private:
  ZipMember require(const std::string& member) const {
    auto found = package_.find(member);
    if (!found) throw ReadError(package_.file(), member, "the part is missing");
    return *found;
  }

  std::string read_small_part(const std::string& member) const {
    return unpack_whole(require(member), kMaxPackagePartBytes);
  }

  // A part unpacked into memory. The inflater holds it to the smaller of `max_bytes` and its
  // declared size, so that much room is all it needs, with one byte more that lets the last
  // read reach the member's checked end (or find it longer than allowed).
  std::string unpack_whole(const ZipMember& member, std::uint64_t max_bytes) const {
    InflateStream stream(package_, member, max_bytes, InflateStream::Mode::InCaller);
    std::string text(static_cast<std::size_t>(std::min(member.size, max_bytes)) + 1, '\0');
    std::size_t size = 0;
    while (const std::size_t n = stream.read(text.data() + size, text.size() - size)) size += n;
    text.resize(size);
    return text;
  }

  std::string find_workbook_part() const {
    if (package_.find(kPackageRelationships)) {
      const std::string part(kPackageRelationships);
      for (const Relationship& r : ParseRelationships(read_small_part(part), package_.file(), part)) {
        if (TypeIs(r, "officeDocument") && !r.external) return ResolveTarget("", r.target);
      }
    }
    return std::string(kUsualWorkbookPart);
  }

  // The shared strings are read whole before a sheet is scanned, so a sheet never sees half a
  // table. A part of usual size is unpacked first and parsed while the sheet's first chunks
  // inflate (an archive is read by one thread at a time): these are its bytes, for
  // shared_strings(). A larger part is read here as it unpacks, never held beside its table.
  std::optional<std::string> unpack_shared_strings() {
    if (strings_) return std::nullopt;
    if (!shared_strings_part_) {
      strings_.emplace();
      return std::nullopt;
    }
    const ZipMember member = require(*shared_strings_part_);
    if (member.size > kMaxHeldSharedStringsBytes) {
      InflateStream stream(package_, member, kMaxSharedStringsPartBytes, InflateStream::Mode::AheadThread);
      strings_ = ReadSharedStrings(stream, package_.file(), *shared_strings_part_);
      return std::nullopt;
    }
    return unpack_whole(member, kMaxSharedStringsPartBytes);
  }

  const SharedStrings& shared_strings(const std::optional<std::string>& unpacked) {
    if (unpacked) strings_ = ReadSharedStrings(*unpacked, package_.file(), *shared_strings_part_);
    return *strings_;
  }

  ZipPackage package_;
  std::vector<SheetPart> sheets_;
  std::optional<std::string> shared_strings_part_;
  std::optional<SharedStrings> strings_;
  DateSystem dates_ = DateSystem::From1900;
};

}  // namespace

std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path) {
  return std::make_unique<XlsxWorkbook>(ZipPackage::Open(path));
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(std::vector<std::uint8_t> bytes, const std::filesystem::path& name) {
  return std::make_unique<XlsxWorkbook>(ZipPackage::FromBytes(std::move(bytes), name));
}

}  // namespace parvane
