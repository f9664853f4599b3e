// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "data/search_terms.h"
#include "data/shared_string_memo.h"
#include "workbook/cell_value.h"

namespace parvane {

// NameMatches for the rows of a sheet, fast: a name cell that refers to a shared string has the
// terms it holds worked out once per index.
class TermMatcher {
 public:
  explicit TermMatcher(SearchTerms terms);

  bool Matches(const CellView& surname, const CellView& given_name);

 private:
  // Beside the terms' bits, so that no worked-out verdict is 0.
  static constexpr std::uint8_t kWorkedOut = 4;

  std::uint8_t TermsInCell(const CellView& cell);
  std::uint8_t WorkOut(const CellView& cell);

  SearchTerms terms_;
  bool every_row_ = false;
  SharedStringMemo<std::uint8_t> terms_in_string_;
  std::string scratch_;
};

}  // namespace parvane
