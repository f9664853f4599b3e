// SPDX-License-Identifier: MIT
#include "data/name_search.h"

#include <functional>

#include "data/people_table.h"
#include "data/salary_row.h"
#include "data/term_matcher.h"
#include "workbook/workbook.h"

namespace parvane {

// Keeps people by full name in first-met order, and builds such a list from the salaries sheet.
// FindPeople hands matching rows to a PeopleTable, which reaches entries through EntryOf. Store
// uses the same lookup, then overwrites the position, so the last one wins.
void NameDct::Store(std::string_view full_name, std::string_view position) {
  entries_[EntryOf(full_name)].position.assign(position);
}

std::size_t NameDct::EntryOf(std::string_view full_name) {
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(full_name));
  return by_name_.Find(
      hash, [&](std::size_t entry) { return entries_[entry].full_name == full_name; },
      [&] {
        // The table keeps the returned index for later lookups, so it must be that of the entry
        // just appended.
        entries_.push_back(ListEntry{std::string(full_name), std::string()});
        return entries_.size() - 1;
      });
}

std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms) {
  PeopleTable people;
  TermMatcher matcher(terms);
  auto workbook = OpenWorkbook(salaries_file);
  workbook->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    const CellView surname = row.cell(kSurname);
    const CellView given_name = row.cell(kGivenName);
    if (!matcher.Matches(surname, given_name)) return;
    // Given name first here, surname first in Matches: both are CellViews, so a swap would still
    // compile.
    people.Store(given_name, surname, row.cell(kPosition));
  });
  // Before the workbook closes: the last batch of rows still points into its shared strings.
  return people.TakeEntries();
}

}  // namespace parvane
