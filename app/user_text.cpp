// SPDX-License-Identifier: MIT
#include "app/user_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "workbook/file_error.h"
#include "workbook/number_format.h"

namespace parvane {

// Turns failures, warnings and results into the sentences the window shows. Files inside the
// program's folder are named relative to it: with root /p, /p/Output/data.xls becomes
// Output/data.xls, while a path that leaves the root or has no relative form shrinks to its file
// name. FailureText sorts an exception by type and kind, and SearchFailureText adds to its answer.
// For a selection, SelectionNoteText gathers the warnings into one note, which SelectionStatusText
// puts after the report's path.
std::string ShownFileName(const std::filesystem::path& file, const std::filesystem::path& root) {
  const auto relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return file.filename().generic_string();
  return relative.generic_string();
}

namespace {

// The workbook layer's word for a file that is not there.
const std::string kMissingFile = "the file does not exist";

// 2015; 2015 and 2016; 2015, 2016 and 2017.
std::string Listed(const std::vector<long>& years) {
  std::string text;
  for (std::size_t i = 0; i < years.size(); ++i) {
    // The last year is the one where i + 1 equals the size; with two years that is already i = 1,
    // so no comma appears.
    if (i > 0) text += i + 1 == years.size() ? " and " : ", ";
    text += std::to_string(years[i]);
  }
  return text;
}

// Problems that keep a workbook from being opened at all, told as they are; any other problem in
// reading one means its bytes are not a workbook this program can read.
bool IsDamage(const FileError& error) {
  // Compared as whole texts, so a problem worded even slightly differently from these counts as
  // damage.
  static const std::string kNotDamage[] = {"it is a folder, not a workbook", "the file cannot be opened",
                                           "the file cannot be read", "the workbook is password-protected"};
  return std::find(std::begin(kNotDamage), std::end(kNotDamage), error.problem()) == std::end(kNotDamage);
}

std::string ReadFailureText(const FileError& error, const std::string& name) {
  const std::string& place = error.place();
  const std::string detail = (place.empty() ? "" : place + ": ") + error.problem();
  // Has to come before the IsDamage test, whose list lacks this problem: a missing file would be
  // called damaged.
  if (error.problem() == kMissingFile) {
    return error.file().filename().string() + " is not in " + error.file().parent_path().string();
  }
  if (!IsDamage(error)) return "Cannot read " + name + ": " + detail;
  // The plain words first; the detail after them is for whoever mends the file.
  const std::string damaged = name + " is damaged or not a workbook";
  // Here the detail would only repeat the plain words, so it is dropped, and the place with it.
  return error.problem() == "not a workbook" ? damaged : damaged + " (" + detail + ")";
}

}  // namespace

std::string FailureText(const std::exception& error, const std::filesystem::path& root) {
  const auto* file_error = dynamic_cast<const FileError*>(&error);
  // Other exceptions carry no file to name, so their own words go out unchanged.
  if (file_error == nullptr) return error.what();
  const std::string name = ShownFileName(file_error->file(), root);
  const std::string& place = file_error->place();
  switch (file_error->kind()) {
    case FileError::Kind::Read: return ReadFailureText(*file_error, name);
    case FileError::Kind::Write:
      return "Cannot write " + name + ": " + (place.empty() ? "" : place + ": ") + file_error->problem();
    case FileError::Kind::Content: break;
  }
  // For content problems the place follows the name directly, "name place: problem"; the read and
  // write texts put it after a colon.
  return name + (place.empty() ? "" : " " + place) + ": " + file_error->problem();
}

std::string WarningText(const CpiWarning& warning, const std::filesystem::path& cpi_file,
                        const std::filesystem::path& root) {
  const std::string name = ShownFileName(cpi_file, root);
  const std::string year = std::to_string(warning.year);
  switch (warning.kind) {
    case CpiWarning::Kind::MissingYear:
      return name + " has no CPI for " + year + ": that year's CPI is left blank in the report";
    // A kind added later without a case of its own would also reach the several-rows text below.
    case CpiWarning::Kind::DuplicateYear: break;
  }
  return name + " has several rows for " + year + ": the last one is used";
}

std::string IconWarningText(const std::filesystem::path& icon_file, const std::filesystem::path& root) {
  return "Cannot load the icon " + ShownFileName(icon_file, root) + ": starting without it";
}

std::string EmptyHistoryText(const std::string& full_name, const std::filesystem::path& salaries_file,
                             const std::filesystem::path& root) {
  return full_name + " has no rows in " + ShownFileName(salaries_file, root) + ": the report holds the header row only";
}

std::string SeveralRowsText(const std::string& full_name, const std::vector<long>& years,
                            const std::filesystem::path& salaries_file, const std::filesystem::path& root) {
  return full_name + " has several rows for " + Listed(years) + " in " + ShownFileName(salaries_file, root) +
         ": the last one is used";
}

std::string SelectionNoteText(const std::string& full_name, const HistoryResult& result, const Table& report,
                              const FileLocations& files) {
  // Judged by the report as read back, not by result.history; returning here leaves out the other
  // warnings.
  if (report.row_count() == 0) return EmptyHistoryText(full_name, files.Salaries_File, files.root);
  std::string note;
  if (!result.years_with_several_rows.empty()) {
    note = SeveralRowsText(full_name, result.years_with_several_rows, files.Salaries_File, files.root);
  }
  for (const CpiWarning& warning : result.warnings) {
    // With no several-rows text before them, two CPI warnings give "first; second", without a
    // leading separator.
    note += (note.empty() ? "" : "; ") + WarningText(warning, files.Inflation_CPI_File, files.root);
  }
  // Application::WriteData takes an empty note as success; any other text also goes to the error
  // stream.
  return note;
}

std::string ReportWrittenText(const std::filesystem::path& output, const std::filesystem::path& root) {
  return "Report written to " + ShownFileName(output, root);
}

std::string SelectionStatusText(const std::string& note, const std::filesystem::path& output,
                                const std::filesystem::path& root) {
  const std::string written = ReportWrittenText(output, root);
  return note.empty() ? written : written + "; " + note;
}

std::string SaveFailureText(const FileError& error) {
  return error.file().string() + " could not be saved: " + error.problem();
}

std::string SearchHintText() { return "Type a name and press Return"; }

std::string SearchingText(const std::filesystem::path& salaries_file, const std::filesystem::path& root) {
  return "Searching " + ShownFileName(salaries_file, root) + "…";
}

std::string SearchAnswerText(std::size_t found, const std::string& search_text) {
  if (found == 0) {
    const std::string none = "No one matches \"" + search_text + "\"";
    // Names with accents are stored with them, and a reader who took ÖZTÜRK for OZTURK types that.
    const bool plain = std::all_of(search_text.begin(), search_text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                       std::any_of(search_text.begin(), search_text.end(),
                                   [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    // "ka li" gets the hint; "123" and an empty text have no letter and do not, nor does "öz",
    // whose ö is two bytes above 0x7F. Without the cast, such bytes would be negative where char
    // is signed and pass as plain.
    return plain ? none + ": letters with accents count (ö, é, ñ …)" : none;
  }
  // Zero has returned above, so only 1 needs the singular.
  return FormatGroupedNumber(static_cast<double>(found)) + (found == 1 ? " person found" : " people found");
}

// A second clause joins a failure with "; ", as several notes are joined, because the failure
// itself already separates its file, place and problem with colons.
std::string SearchFailureText(const std::exception& error, const std::filesystem::path& root, bool list_kept) {
  // Lookup returns on a failure before it replaces the entries, so a list that had people still
  // shows them.
  return FailureText(error, root) + (list_kept ? "; the list still shows the previous search" : "");
}

}  // namespace parvane
