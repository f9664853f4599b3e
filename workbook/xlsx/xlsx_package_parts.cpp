// SPDX-License-Identifier: MIT
#include "workbook/xlsx/xlsx_package_parts.h"

#include <expat.h>

#include <climits>
#include <functional>
#include <memory>

#include "workbook/file_error.h"

namespace parvane {
namespace {

// expat reports names as "namespace-uri|local-name" with this separator.
constexpr char kNamespaceSeparator = '|';

using StartHandler = std::function<void(std::string_view local, const XML_Char** attributes)>;

// Lets the unique_ptr in ParseSmallPart free the parser on every way out, throws included.
struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Reached from expat's callbacks through the user data pointer. It lives on the stack of
// ParseSmallPart, so it is valid only until that call returns.
struct ParseState {
  XML_Parser parser = nullptr;
  StartHandler on_start;
  std::string refusal;
};

// Splits at the last separator, so a '|' within the namespace URI does no harm: "urn:a|b|sheet"
// gives "sheet". A name in no namespace has no separator and comes back whole.
std::string_view LocalName(const XML_Char* name) {
  const std::string_view full(name);
  const std::size_t separator = full.rfind(kNamespaceSeparator);
  return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

// An attribute by local name; `qualified` tells whether it must carry a namespace (r:id) or not.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view local, bool qualified) {
  // expat passes names and values in turn, ended by a null name: hence the step of two and the
  // value at i + 1.
  for (std::size_t i = 0; attributes[i]; i += 2) {
    const std::string_view full(attributes[i]);
    const bool has_namespace = full.find(kNamespaceSeparator) != std::string_view::npos;
    if (has_namespace == qualified && LocalName(attributes[i]) == local) return attributes[i + 1];
  }
  return nullptr;
}

// The first problem is kept, since expat may still call some handlers after the stop. Stopping for
// good makes XML_Parse return an error, which ParseSmallPart reports with the text kept here.
void Refuse(ParseState& state, std::string problem) {
  if (state.refusal.empty()) state.refusal = std::move(problem);
  XML_StopParser(state.parser, XML_FALSE);
}

// Runs `on_start` for each start tag, in document order and at any depth. The name and attributes
// it gets belong to expat and last only for that call, so a handler must copy what it keeps.
void ParseSmallPart(std::string_view xml, const std::filesystem::path& file, const std::string& part,
                    StartHandler on_start) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS("UTF-8", kNamespaceSeparator));
  if (!parser) throw ReadError(file, part, "out of memory");
  ParseState state;
  state.parser = parser.get();
  state.on_start = std::move(on_start);
  XML_SetUserData(parser.get(), &state);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetStartElementHandler(parser.get(), [](void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& s = *static_cast<ParseState*>(data);
    s.on_start(LocalName(name), attributes);
  });
  XML_SetStartDoctypeDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Refuse(*static_cast<ParseState*>(data), "a DTD is not allowed");
  });
  XML_SetEntityDeclHandler(parser.get(), [](void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*) {
    Refuse(*static_cast<ParseState*>(data), "a DTD is not allowed");
  });
  XML_SetExternalEntityRefHandler(parser.get(), [](XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                                   const XML_Char*) { return int{XML_STATUS_ERROR}; });
  // XML_Parse takes its length as an int; a larger size would not survive the cast below.
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) throw ReadError(file, part, "the part is too large");
  // The whole part goes in as the final piece, so XML that ends too early is an error as well.
  const XML_Status status = XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE);
  // Tested before the status: a refusal also makes the status an error, and expat's own text would
  // then say only that parsing was aborted.
  if (!state.refusal.empty()) throw ReadError(file, part, state.refusal);
  if (status != XML_STATUS_OK) {
    std::string reason = XML_ErrorString(XML_GetErrorCode(parser.get()));
    throw ReadError(file, part,
                    "malformed XML: " + reason + " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in one pass, so "%2541" becomes "%41" and not "A". A '%' without two hex digits after it
// is kept as it stands.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

// An attribute that is absent leaves its field empty; the caller finds out when it looks the
// relationship up.
std::vector<Relationship> ParseRelationships(std::string_view xml, const std::filesystem::path& file,
                                             const std::string& part) {
  std::vector<Relationship> relationships;
  ParseSmallPart(xml, file, part, [&](std::string_view local, const XML_Char** attributes) {
    if (local != "Relationship") return;
    Relationship relationship;
    if (const auto* id = Attribute(attributes, "Id", false)) relationship.id = id;
    if (const auto* type = Attribute(attributes, "Type", false)) relationship.type = type;
    if (const auto* target = Attribute(attributes, "Target", false)) relationship.target = target;
    if (const auto* mode = Attribute(attributes, "TargetMode", false))
      relationship.external = std::string_view(mode) == "External";
    relationships.push_back(std::move(relationship));
  });
  return relationships;
}

WorkbookPart ParseWorkbookPart(std::string_view xml, const std::filesystem::path& file, const std::string& part) {
  WorkbookPart workbook;
  // Held until the parse is over, because an exception thrown in the handler would have to unwind
  // through expat's C code. Malformed XML anywhere in the part is therefore reported ahead of a
  // bad date1904.
  std::string refusal;
  ParseSmallPart(xml, file, part, [&](std::string_view local, const XML_Char** attributes) {
    if (local == "workbookPr") {
      const auto* date1904 = Attribute(attributes, "date1904", false);
      if (!date1904) return;
      const std::string_view value(date1904);
      if (value == "1" || value == "true") {
        workbook.dates = DateSystem::From1904;
      } else if (value != "0" && value != "false") {
        refusal = "bad date1904 value '" + std::string(value) + "'";
      }
    } else if (local == "sheet") {
      WorkbookSheet sheet;
      if (const auto* name = Attribute(attributes, "name", false)) sheet.name = name;
      // The id that points to a relationship carries a namespace (r:id); a plain "id" is not taken
      // for it.
      if (const auto* id = Attribute(attributes, "id", true)) sheet.relationship_id = id;
      workbook.sheets.push_back(std::move(sheet));
    }
  });
  if (!refusal.empty()) throw ReadError(file, part, refusal);
  return workbook;
}

std::string ResolveTarget(std::string_view source_part, std::string_view target) {
  // Decoded before the path is split, so an escaped slash or dot counts like a plain one.
  const std::string decoded = PercentDecoded(target);
  std::string path;
  if (!decoded.empty() && decoded.front() == '/') {
    path = decoded.substr(1);
  } else {
    const std::size_t slash = source_part.rfind('/');
    path = (slash == std::string_view::npos ? std::string() : std::string(source_part.substr(0, slash + 1))) + decoded;
  }
  // From "xl/workbook.xml", the target "../docs/./a.xml" gives the path "xl/../docs/./a.xml": "xl"
  // is pushed, then popped by "..", "." is skipped, and "docs/a.xml" remains.
  std::vector<std::string> segments;
  std::size_t begin = 0;
  // With <=, an empty path or one ending in '/' yields a last empty segment, which is dropped;
  // begin then passes the size and the loop ends.
  while (begin <= path.size()) {
    const std::size_t slash = path.find('/', begin);
    const std::size_t stop = slash == std::string::npos ? path.size() : slash;
    const std::string segment = path.substr(begin, stop - begin);
    if (segment == "..") {
      // A ".." at the root has nothing to pop and is ignored, so the result never climbs above the
      // package root.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    begin = stop + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) {
    if (!resolved.empty()) resolved.push_back('/');
    resolved += segment;
  }
  return resolved;
}

std::string RelationshipsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  // The folder keeps its slash, so "_rels/" can follow directly. Without a folder, "a.xml" gives
  // "_rels/a.xml.rels", and "" gives the package's own "_rels/.rels".
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

}  // namespace parvane
