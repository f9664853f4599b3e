// SPDX-License-Identifier: MIT
#include "data/name_search.h"

#include <functional>

#include <QString>
#include <QStringList>

#include "data/people_table.h"
#include "data/salary_row.h"
#include "data/term_matcher.h"
#include "workbook/workbook.h"

namespace parvane {

// Turns search text into two terms and lists the people whose names hold both. FindPeople hands
// each row its matcher accepts to a PeopleTable, which keeps its names in a NameDct. There a table
// of hashes leads to indices in a vector of entries, and that vector alone holds the order of
// first meeting.
SearchTerms ParseSearchText(const QString& text) {
  // Split on the space character alone: a tab or a no-break space is part of a word.
  const QStringList words = text.split(QChar(' '), Qt::KeepEmptyParts);
  // Splitting with empty parts kept yields at least one word, so front and back exist even for
  // empty text. One word serves as both terms, and middle words are dropped: "ann marie lee" gives
  // ANN and LEE.
  return SearchTerms{words.front().toUpper().toStdString(), words.back().toUpper().toStdString()};
}

bool NameMatches(const SearchTerms& terms, std::string_view surname, std::string_view given_name) {
  const auto occurs = [&](std::string_view term) {
    return surname.find(term) != std::string_view::npos || given_name.find(term) != std::string_view::npos;
  };
  return occurs(terms.firstval) && occurs(terms.lastval);
}

void NameDct::Store(std::string_view full_name, std::string_view position) {
  entries_[EntryOf(full_name)].position.assign(position);
}

std::size_t NameDct::EntryOf(std::string_view full_name) {
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(full_name));
  // The size starts at 1024 and only doubles, so size - 1 works as a bit mask.
  const std::size_t mask = places_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Place& place = places_[at];
    if (place.entry == 0) {
      entries_.push_back(ListEntry{std::string(full_name), std::string()});
      place = Place{hash, static_cast<std::uint32_t>(entries_.size())};
      // Kept at most half full, so probes stay short.
      if (entries_.size() * 2 > places_.size()) Grow();
      return entries_.size() - 1;
    }
    // Different names can share a hash, so the text decides; comparing hashes first spares most
    // string compares.
    if (place.hash == hash && entries_[place.entry - 1].full_name == full_name) return place.entry - 1;
  }
}

void NameDct::Grow() {
  std::vector<Place> grown(places_.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (const Place& place : places_) {
    if (place.entry == 0) continue;
    // The stored hash gives the new place without reading the name again. Entries don't move, so
    // indices already handed out stay right.
    std::size_t at = place.hash & mask;
    while (grown[at].entry != 0) at = (at + 1) & mask;
    grown[at] = place;
  }
  places_ = std::move(grown);
}

std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms) {
  PeopleTable people;
  TermMatcher matcher(terms);
  auto workbook = OpenWorkbook(salaries_file);
  workbook->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    const CellView surname = row.cell(kSurname);
    const CellView given_name = row.cell(kGivenName);
    if (!matcher.Matches(surname, given_name)) return;
    people.Store(given_name, surname, row.cell(kPosition));
  });
  // Before the workbook closes: the last batch of rows still points into its shared strings.
  return people.TakeEntries();
}

}  // namespace parvane
