// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/shared_string_memo.h"
#include "workbook/cell_value.h"

namespace parvane {

// Tells whether a row's given name, one space and surname equal one full name exactly. Where
// both cells refer to shared strings, each index is judged once (does its text begin the name
// before a space, does it end the name after one) and a row costs two byte lookups and a sum of
// lengths; other cells are compared by their text.
class FullNameMatcher {
 public:
  explicit FullNameMatcher(std::string full_name) : full_name_(std::move(full_name)) {}

  bool Matches(const CellView& given_name, const CellView& surname);

 private:
  // Per shared-string index, whether its text can stand on its side of the space.
  enum Fit : std::uint8_t { kUnknown, kFits, kNoFit };

  bool TextMatches(const CellView& given_name, const CellView& surname);
  bool GivenFits(std::uint32_t index, std::string_view text);
  bool SurnameFits(std::uint32_t index, std::string_view text);

  std::string full_name_;
  SharedStringMemo<Fit> given_fits_;
  SharedStringMemo<Fit> surname_fits_;
  std::string given_text_, surname_text_;
};

}  // namespace parvane
