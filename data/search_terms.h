// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Which terms occur in one name (a surname or a given name), compared exactly: the bits below.
inline constexpr std::uint8_t kFirstTermOccurs = 1;
inline constexpr std::uint8_t kLastTermOccurs = 2;
inline constexpr std::uint8_t kBothTermsOccur = kFirstTermOccurs | kLastTermOccurs;
std::uint8_t TermsIn(const SearchTerms& terms, std::string_view name);

// The search's rule: a person is listed when each term occurs in the surname or in the given
// name. TermMatcher is its fast form for the rows of a sheet.
bool NameMatches(const SearchTerms& terms, std::string_view surname, std::string_view given_name);

}  // namespace parvane
