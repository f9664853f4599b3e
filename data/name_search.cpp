// SPDX-License-Identifier: MIT
#include "data/name_search.h"

#include <QString>
#include <QStringList>

#include <functional>

#include "data/salary_row.h"
#include "workbook/workbook.h"

namespace parvane {

SearchTerms ParseSearchText(const QString& text) {
  // Split on the space character alone: a tab or a no-break space is part of a word.
  const QStringList words = text.split(QChar(' '), Qt::KeepEmptyParts);
  return SearchTerms{words.front().toUpper().toStdString(), words.back().toUpper().toStdString()};
}

bool NameMatches(const SearchTerms& terms, std::string_view surname, std::string_view given_name) {
  const auto occurs = [&](std::string_view term) {
    return surname.find(term) != std::string_view::npos || given_name.find(term) != std::string_view::npos;
  };
  return occurs(terms.firstval) && occurs(terms.lastval);
}

void NameDct::Store(std::string_view full_name, std::string_view position) {
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(full_name));
  const std::size_t mask = places_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Place& place = places_[at];
    if (place.entry == 0) {
      entries_.push_back(ListEntry{std::string(full_name), std::string(position)});
      place = Place{hash, static_cast<std::uint32_t>(entries_.size())};
      // Kept at most half full, so probes stay short.
      if (entries_.size() * 2 > places_.size()) Grow();
      return;
    }
    if (place.hash == hash && entries_[place.entry - 1].full_name == full_name) {
      entries_[place.entry - 1].position.assign(position);
      return;
    }
  }
}

void NameDct::Grow() {
  std::vector<Place> grown(places_.size() * 2);
  const std::size_t mask = grown.size() - 1;
  for (const Place& place : places_) {
    if (place.entry == 0) continue;
    std::size_t at = place.hash & mask;
    while (grown[at].entry != 0) at = (at + 1) & mask;
    grown[at] = place;
  }
  places_ = std::move(grown);
}

std::vector<ListEntry> FindPeople(const std::filesystem::path& salaries_file, const SearchTerms& terms) {
  NameDct name_dct;
  std::string surname_text, given_text, position_text, full_name;
  auto workbook = OpenWorkbook(salaries_file);
  workbook->scan_sheet(0, kSalaryColumnCount, [&](const RowView& row) {
    const std::string_view surname = CellText(row.cell(kSurname), surname_text);
    const std::string_view given_name = CellText(row.cell(kGivenName), given_text);
    if (!NameMatches(terms, surname, given_name)) return;
    full_name.assign(given_name).append(" ").append(surname);
    name_dct.Store(full_name, CellText(row.cell(kPosition), position_text));
  });
  return name_dct.TakeEntries();
}

}  // namespace parvane
