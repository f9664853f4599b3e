// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "data/salary_history.h"

namespace parvane {

// The one place where failures and warnings become words for the user. Files are named as the
// user knows them: relative to the program's folder ("Salaries.xlsx", "Output/data.xls").
std::string FailureText(const std::exception& error, const std::filesystem::path& root);
std::string WarningText(const CpiWarning& warning, const std::filesystem::path& cpi_file, const std::filesystem::path& root);
std::string IconWarningText(const std::filesystem::path& icon_file, const std::filesystem::path& root);
std::string EmptyHistoryText(const std::string& full_name, const std::filesystem::path& salaries_file,
                             const std::filesystem::path& root);
// A file's name as the user knows it, as the texts above give it.
std::string ShownFileName(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace parvane
