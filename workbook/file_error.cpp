// SPDX-License-Identifier: MIT
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Composes the what() text from the fields FileError also stores separately: a Write error may
// read `cannot write a.xls: row 3: too long`, while Content gets no prefix and an empty place is
// dropped with its colon.
std::string DeveloperText(FileError::Kind kind, const std::filesystem::path& file, const std::string& place,
                          const std::string& problem) {
  std::string text = kind == FileError::Kind::Write  ? "cannot write "
                     : kind == FileError::Kind::Read ? "cannot read "
                                                     : "";
  text += file.string();
  if (!place.empty()) text += ": " + place;
  text += ": " + problem;
  return text;
}

}  // namespace

// The base is initialised first, so the text is built before the arguments are moved from.
FileError::FileError(Kind kind, std::filesystem::path file, std::string place, std::string problem)
    : std::runtime_error(DeveloperText(kind, file, place, problem)),
      kind_(kind),
      file_(std::move(file)),
      place_(std::move(place)),
      problem_(std::move(problem)) {}

}  // namespace parvane
