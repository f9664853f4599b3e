// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_locations.h"
#include "data/salary_history.h"
#include "workbook/table.h"

namespace parvane {

class FileError;

// The one place where failures and warnings become words for the user. Files are named as the
// user knows them: relative to the program's folder ("Salaries.xlsx", "Output/data.xls"). A
// workbook that is not there names the folder looked in ("Salaries.xlsx is not in /home/u/Parvane");
// one that cannot be read as a workbook says so in plain words before the reader's detail
// ("Salaries.xlsx is damaged or not a workbook (xl/workbook.xml: …)").
std::string FailureText(const std::exception& error, const std::filesystem::path& root);
std::string WarningText(const CpiWarning& warning, const std::filesystem::path& cpi_file,
                        const std::filesystem::path& root);
std::string IconWarningText(const std::filesystem::path& icon_file, const std::filesystem::path& root);
std::string EmptyHistoryText(const std::string& full_name, const std::filesystem::path& salaries_file,
                             const std::filesystem::path& root);
// A file's name as the user knows it, as the texts above give it.
std::string ShownFileName(const std::filesystem::path& file, const std::filesystem::path& root);

// The person's rows gave these years (ascending, at least one) more than once.
std::string SeveralRowsText(const std::string& full_name, const std::vector<long>& years,
                            const std::filesystem::path& salaries_file, const std::filesystem::path& root);

// What a selection has to say once its report is written and read back: the several-rows
// warning, then the CPI warnings, joined with "; "; when the report holds no rows, only that. Empty
// when all went well.
std::string SelectionNoteText(const std::string& full_name, const HistoryResult& result, const Table& report,
                              const FileLocations& files);

// Where a selection's report went, as the user knows the path: "Report written to Output/data.xls".
std::string ReportWrittenText(const std::filesystem::path& output, const std::filesystem::path& root);
// The status line after a selection wrote its report: that, then the selection's note if any,
// joined as notes are.
std::string SelectionStatusText(const std::string& note, const std::filesystem::path& output,
                                const std::filesystem::path& root);

// A figure the chart window could not save, with the file named in full as the user chose it.
std::string SaveFailureText(const FileError& error);

// The search entry's hint while it is empty.
std::string SearchHintText();
// Shown while a search reads the salaries workbook.
std::string SearchingText(const std::filesystem::path& salaries_file, const std::filesystem::path& root);
// What a search found: `found` people for the entry's text as the user typed it. Where no one
// matches a text of plain letters, a hint that the names' accents count.
std::string SearchAnswerText(std::size_t found, const std::string& search_text);
// A failed search; `list_kept` when the list still holds an earlier search's people.
std::string SearchFailureText(const std::exception& error, const std::filesystem::path& root, bool list_kept);

}  // namespace parvane
