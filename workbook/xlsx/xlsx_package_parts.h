// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/date_system.h"

namespace parvane {

// One <Relationship> of a .rels part.
struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

// One <sheet> of workbook.xml, in the order listed.
struct WorkbookSheet {
  std::string name;
  std::string relationship_id;
};

// What workbook.xml says that the reader needs: its sheets, and how its dates count.
struct WorkbookPart {
  std::vector<WorkbookSheet> sheets;
  DateSystem dates = DateSystem::From1900;
};

// These small parts are read with expat; a DTD or entity declaration is refused, and malformed
// XML throws FileError(file, part, "malformed XML: ...").
std::vector<Relationship> ParseRelationships(std::string_view xml, const std::filesystem::path& file,
                                             const std::string& part);
// A date1904 that is not an XML boolean is refused too.
WorkbookPart ParseWorkbookPart(std::string_view xml, const std::filesystem::path& file, const std::string& part);

// The member a relationship's target names: relative to the folder of `source_part` (the part
// whose .rels holds it; "" for the package's own _rels/.rels), or absolute from the package root
// ("/xl/worksheets/sheet1.xml"); "." and ".." resolved and %XX decoded.
std::string ResolveTarget(std::string_view source_part, std::string_view target);

// The .rels part that holds the relationships of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelationshipsPartOf(std::string_view part);

}  // namespace parvane
