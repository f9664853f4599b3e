// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
  // The index of the name's entry, a new entry with an empty position at the end if the name
  // was not met before.
  std::size_t EntryOf(std::string_view full_name);
  ListEntry& entry(std::size_t index) { return entries_[index]; }
  const std::vector<ListEntry>& entries() const { return entries_; }
  std::vector<ListEntry> TakeEntries() { return std::move(entries_); }

 private:
  // An empty search stores every row of a large sheet, so the places are an open-addressing
  // table of (hash, entry) pairs: one probe into a flat array instead of a chain of nodes.
  struct Place {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;  // entry index + 1; 0 marks a free place
  };
  void Grow();

  std::vector<Place> places_ = std::vector<Place>(1024);
  std::vector<ListEntry> entries_;
};

// Reads the first sheet of the salaries workbook and lists every person whose surname or given
// name holds both terms. Throws FileError; on failure nothing is returned.
std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms);

}  // namespace parvane
