// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "workbook/xls/biff_format.h"
#include "workbook/xls/biff_text.h"
#include "workbook/xls/code_page_decoder.h"

namespace parvane::biff {

// A worksheet as the globals name it: its name and where its BOF record lies in the stream.
struct SheetPlace {
  std::string name;
  std::size_t offset = 0;
};

// What the workbook globals (the stream's first substream) say about the workbook.
struct Globals {
  Version version = Version::kBiff8;
  // The code page of a BIFF5 workbook's texts; BIFF8 texts are UTF-16 whatever it says.
  std::optional<CodePageDecoder> code_page;
  // The worksheets in workbook order: chart, macro and dialog sheets are left out.
  std::vector<SheetPlace> worksheets;
  std::vector<std::string> shared_strings;

  // How the workbook's texts are stored, valid while these globals live.
  TextCoding text_coding() const { return {version, code_page ? &*code_page : nullptr}; }
};

// Reads the globals of a workbook stream. Throws FileError for a stream that is no BIFF5 or
// BIFF8 workbook, a password-protected one and any record that does not read.
Globals ReadGlobals(std::span<const std::uint8_t> stream, const std::filesystem::path& file);

}  // namespace parvane::biff
