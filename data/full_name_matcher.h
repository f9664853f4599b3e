// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/cell_value.h"

namespace parvane {

// Tells whether a row's given name, one space and surname equal one full name exactly. Where
// both cells refer to shared strings, each index is judged once (does its text begin the name
// before a space, does it end the name after one) and a row costs two lookups and a sum of
// lengths; other cells are compared by their text.
class FullNameMatcher {
 public:
  explicit FullNameMatcher(std::string full_name) : full_name_(std::move(full_name)) {}

  bool Matches(const CellView& given_name, const CellView& surname);

 private:
  // Per shared-string index, the length of its text when it can stand on its side of the
  // space, kNoFit when it cannot, kUnknown until judged.
  static constexpr std::int32_t kUnknown = -2;
  static constexpr std::int32_t kNoFit = -1;

  bool TextMatches(const CellView& given_name, const CellView& surname);
  std::int32_t GivenFit(std::uint32_t index, std::string_view text);
  std::int32_t SurnameFit(std::uint32_t index, std::string_view text);

  std::string full_name_;
  std::vector<std::int32_t> given_fits_;
  std::vector<std::int32_t> surname_fits_;
  std::string given_text_, surname_text_;
};

}  // namespace parvane
