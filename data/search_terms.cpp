// SPDX-License-Identifier: MIT
#include "data/search_terms.h"

#include <QString>
#include <QStringList>

namespace parvane {

SearchTerms ParseSearchText(const QString& text) {
  // Split on the space character alone: a tab or a no-break space is part of a word.
  const QStringList words = text.split(QChar(' '), Qt::KeepEmptyParts);
  return SearchTerms{words.front().toUpper().toStdString(), words.back().toUpper().toStdString()};
}

std::uint8_t TermsIn(const SearchTerms& terms, std::string_view name) {
  return static_cast<std::uint8_t>((name.find(terms.firstval) != std::string_view::npos ? kFirstTermOccurs : 0) |
                                   (name.find(terms.lastval) != std::string_view::npos ? kLastTermOccurs : 0));
}

bool NameMatches(const SearchTerms& terms, std::string_view surname, std::string_view given_name) {
  return (TermsIn(terms, surname) | TermsIn(terms, given_name)) == kBothTermsOccur;
}

}  // namespace parvane
