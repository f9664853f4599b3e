// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/name_search.h"
#include "workbook/cell_value.h"

namespace parvane {

// Tests rows against the search terms as NameMatches does. A name cell that refers to a shared
// string has its verdict worked out once per index: the rows are shuffled, so reading the
// texts themselves would fetch them from all over the table, row after row.
class TermMatcher {
 public:
  explicit TermMatcher(SearchTerms terms);

  bool Matches(const CellView& surname, const CellView& given_name);

 private:
  static constexpr std::uint8_t kFirstOccurs = 1;
  static constexpr std::uint8_t kLastOccurs = 2;
  static constexpr std::uint8_t kKnown = 4;

  std::uint8_t Verdict(const CellView& cell);

  SearchTerms terms_;
  bool every_row_ = false;
  std::vector<std::uint8_t> verdicts_;  // per shared-string index; 0 until worked out
  std::string scratch_;
};

}  // namespace parvane
