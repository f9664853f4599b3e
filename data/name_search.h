// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/cell_value.h"

class QString;

namespace parvane {

// The first and the last word of the search text, upper-cased. Words are separated by single
// spaces, so double, leading and trailing spaces give empty words, and an empty word occurs in
// every name.
struct SearchTerms {
  std::string firstval;
  std::string lastval;
};

SearchTerms ParseSearchText(const QString& text);

// True when both terms occur, each in the surname or in the given name, compared exactly.
bool NameMatches(const SearchTerms& terms, std::string_view surname, std::string_view given_name);

// One entry of the result list: "GIVEN SURNAME, Position".
struct ListEntry {
  std::string full_name;
  std::string position;

  std::string name_position() const { return full_name + ", " + position; }
  bool operator==(const ListEntry&) const = default;
};

// Full name to position, in the order each name was first met; storing a name again replaces
// its position but keeps its place.
class NameDct {
 public:
  void Store(std::string_view full_name, std::string_view position);
  const std::vector<ListEntry>& entries() const { return entries_; }
  std::vector<ListEntry> TakeEntries() { return std::move(entries_); }

 private:
  std::unordered_map<std::string, std::size_t> places_;
  std::vector<ListEntry> entries_;
  std::string key_;
};

// The text a name or position cell takes part with: its text, or a number as a person writes it.
std::string_view CellText(const CellView& cell, std::string& scratch);

// Reads the first sheet of the salaries workbook and lists every person whose surname or given
// name holds both terms. Throws FileError; on failure nothing is returned.
std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms);

}  // namespace parvane
