// SPDX-License-Identifier: MIT
#include "data/term_matcher.h"

#include <string_view>
#include <utility>

#include "data/salary_row.h"

namespace parvane {

// Decides whether a row's two name cells contain both search terms between them. Matches joins the
// bits Verdict finds for each cell, and Verdict keeps them by shared-string index, so one matcher
// must serve only one table of strings.
TermMatcher::TermMatcher(SearchTerms terms)
    : terms_(std::move(terms)), every_row_(terms_.firstval.empty() && terms_.lastval.empty()) {}

bool TermMatcher::Matches(const CellView& surname, const CellView& given_name) {
  if (every_row_) return true;
  constexpr std::uint8_t kBoth = kFirstOccurs | kLastOccurs;
  // The terms may sit in different cells: 4|1 joined with 4|2 is 7, and 7 & 3 equals kBoth.
  return ((Verdict(surname) | Verdict(given_name)) & kBoth) == kBoth;
}

std::uint8_t TermMatcher::Verdict(const CellView& cell) {
  const auto work_out = [&] {
    const std::string_view text = CellText(cell, scratch_);
    // kKnown makes a verdict with no match 4, not 0, so it is not worked out again.
    return static_cast<std::uint8_t>(kKnown |
                                     (text.find(terms_.firstval) != std::string_view::npos ? kFirstOccurs : 0) |
                                     (text.find(terms_.lastval) != std::string_view::npos ? kLastOccurs : 0));
  };
  if (cell.shared_string == kNoSharedString) return work_out();
  // Growing comes before the reference below is taken, since a resize may move the elements.
  if (cell.shared_string >= verdicts_.size()) verdicts_.resize(std::size_t{cell.shared_string} + 1);
  std::uint8_t& verdict = verdicts_[cell.shared_string];
  if (verdict == 0) verdict = work_out();
  return verdict;
}

}  // namespace parvane
