// SPDX-License-Identifier: MIT
#include "data/name_search.h"

#include <QString>
#include <QStringList>

#include "data/salary_row.h"
#include "workbook/number_text.h"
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
  key_.assign(full_name);
  const auto found = places_.find(key_);
  if (found != places_.end()) {
    entries_[found->second].position.assign(position);
    return;
  }
  places_.emplace(key_, entries_.size());
  entries_.push_back(ListEntry{key_, std::string(position)});
}

std::string_view CellText(const CellView& cell, std::string& scratch) {
  if (!cell.is_number) return cell.text;
  scratch = NumberText(cell.number);
  return scratch;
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
