// SPDX-License-Identifier: MIT
#include "data/full_name_matcher.h"

#include <string_view>

#include "data/salary_row.h"

namespace parvane {

// Decides whether a row's two name cells spell full_name_, by one of two routes. If either cell
// lacks a shared-string index, both texts are compared afresh; otherwise two remembered verdicts,
// one per side of the space, are combined with a length check. With the name "A B C", "A" and "C"
// each fit, but 1 + 1 + 1 is not 5, so the pair fails.
bool FullNameMatcher::Matches(const CellView& given_name, const CellView& surname) {
  if (given_name.shared_string == kNoSharedString || surname.shared_string == kNoSharedString) {
    return TextMatches(given_name, surname);
  }
  // Both fit and their lengths with the space make the whole name: the space is the same one.
  return given_name.text.size() + 1 + surname.text.size() == full_name_.size() &&
         GivenFits(given_name.shared_string, given_name.text) && SurnameFits(surname.shared_string, surname.text);
}

bool FullNameMatcher::TextMatches(const CellView& given_name, const CellView& surname) {
  const std::string_view given = CellText(given_name, given_text_);
  const std::string_view surname_text = CellText(surname, surname_text_);
  const std::string_view wanted = full_name_;
  // The length test comes first: once it holds, given.size() is below wanted.size() and the index
  // is in range.
  return given.size() + 1 + surname_text.size() == wanted.size() && wanted.starts_with(given) &&
         wanted[given.size()] == ' ' && wanted.ends_with(surname_text);
}

bool FullNameMatcher::GivenFits(std::uint32_t index, std::string_view text) {
  return given_fits_.Of(index, [&] {
    const std::string_view wanted = full_name_;
    return text.size() < wanted.size() && wanted.starts_with(text) && wanted[text.size()] == ' ' ? kFits : kNoFit;
  }) == kFits;
}

bool FullNameMatcher::SurnameFits(std::uint32_t index, std::string_view text) {
  return surname_fits_.Of(index, [&] {
    const std::string_view wanted = full_name_;
    // The strict size test keeps the subtraction from wrapping below zero.
    return text.size() < wanted.size() && wanted.ends_with(text) && wanted[wanted.size() - text.size() - 1] == ' '
               ? kFits
               : kNoFit;
  }) == kFits;
}

}  // namespace parvane
