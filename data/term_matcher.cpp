// SPDX-License-Identifier: MIT
#include "data/term_matcher.h"

#include <string_view>
#include <utility>

#include "data/salary_row.h"

namespace parvane {

// every_row_ is computed from the member, not from the moved-from parameter, so terms_ must stay
// declared before it.
TermMatcher::TermMatcher(SearchTerms terms)
    : terms_(std::move(terms)), every_row_(terms_.firstval.empty() && terms_.lastval.empty()) {}

bool TermMatcher::Matches(const CellView& surname, const CellView& given_name) {
  if (every_row_) return true;
  // The terms may come from different cells: 4|1 and 4|2 combine to 7, and the mask drops
  // kWorkedOut, leaving 3.
  return ((TermsInCell(surname) | TermsInCell(given_name)) & kBothTermsOccur) == kBothTermsOccur;
}

std::uint8_t TermMatcher::TermsInCell(const CellView& cell) {
  // Without an index there is nothing to remember the verdict under.
  if (cell.shared_string == kNoSharedString) return WorkOut(cell);
  return terms_in_string_.Of(cell.shared_string, [&] { return WorkOut(cell); });
}

std::uint8_t TermMatcher::WorkOut(const CellView& cell) {
  return static_cast<std::uint8_t>(kWorkedOut | TermsIn(terms_, CellText(cell, scratch_)));
}

}  // namespace parvane
