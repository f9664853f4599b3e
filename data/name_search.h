// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/open_addressing_table.h"
#include "data/search_terms.h"

namespace parvane {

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
  // Keyed by the full name's hash: two names may share one, so a slot's entry is compared too.
  struct HashHome {
    static std::size_t Of(std::uint32_t hash) { return hash; }
  };

  OpenAddressingTable<std::uint32_t, HashHome> by_name_;
  std::vector<ListEntry> entries_;
};

// Reads the first sheet of the salaries workbook and lists every person whose surname or given
// name holds both terms. Throws FileError; on failure nothing is returned.
std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms);

}  // namespace parvane
