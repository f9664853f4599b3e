// SPDX-License-Identifier: MIT
#include "app/user_text.h"

#include "workbook/file_error.h"

namespace parvane {
namespace {

std::string ShownName(const std::filesystem::path& file, const std::filesystem::path& root) {
  const auto relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return file.filename().generic_string();
  return relative.generic_string();
}

}  // namespace

std::string FailureText(const std::exception& error, const std::filesystem::path& root) {
  const auto* file_error = dynamic_cast<const FileError*>(&error);
  if (file_error == nullptr) return error.what();
  const std::string name = ShownName(file_error->file(), root);
  const std::string& place = file_error->place();
  switch (file_error->kind()) {
    case FileError::Kind::Read:
      return "Cannot read " + name + ": " + (place.empty() ? "" : place + ": ") + file_error->problem();
    case FileError::Kind::Write:
      return "Cannot write " + name + ": " + (place.empty() ? "" : place + ": ") + file_error->problem();
    case FileError::Kind::Content:
      break;
  }
  return name + (place.empty() ? "" : " " + place) + ": " + file_error->problem();
}

std::string WarningText(const CpiWarning& warning, const std::filesystem::path& cpi_file, const std::filesystem::path& root) {
  const std::string name = ShownName(cpi_file, root);
  const std::string year = std::to_string(warning.year);
  switch (warning.kind) {
    case CpiWarning::Kind::MissingYear:
      return name + " has no CPI for " + year + ": that year's CPI is left blank in the report";
    case CpiWarning::Kind::DuplicateYear:
      break;
  }
  return name + " has several rows for " + year + ": the last one is used";
}

std::string IconWarningText(const std::filesystem::path& icon_file, const std::filesystem::path& root) {
  return "Cannot load the icon " + ShownName(icon_file, root) + ": starting without it";
}

std::string EmptyHistoryText(const std::string& full_name, const std::filesystem::path& salaries_file,
                             const std::filesystem::path& root) {
  return full_name + " has no rows in " + ShownName(salaries_file, root) + ": the report holds the header row only";
}

std::string ShownFileName(const std::filesystem::path& file, const std::filesystem::path& root) {
  return ShownName(file, root);
}

}  // namespace parvane
