// SPDX-License-Identifier: MIT
#include "data/full_name_matcher.h"

#include <string_view>

#include "data/name_search.h"

namespace parvane {
namespace {

std::int32_t& FitOf(std::vector<std::int32_t>& fits, std::uint32_t index, std::int32_t unknown) {
  if (index >= fits.size()) fits.resize(std::size_t{index} + 1, unknown);
  return fits[index];
}

}  // namespace

bool FullNameMatcher::Matches(const CellView& given_name, const CellView& surname) {
  if (given_name.shared_string == kNoSharedString || surname.shared_string == kNoSharedString) {
    return TextMatches(given_name, surname);
  }
  const std::int32_t given = GivenFit(given_name.shared_string, given_name.text);
  if (given == kNoFit) return false;
  const std::int32_t surname_size = SurnameFit(surname.shared_string, surname.text);
  // Both fit and their lengths with the space make the whole name: the space is the same one.
  return surname_size != kNoFit && std::size_t(given) + 1 + std::size_t(surname_size) == full_name_.size();
}

bool FullNameMatcher::TextMatches(const CellView& given_name, const CellView& surname) {
  const std::string_view given = CellText(given_name, given_text_);
  const std::string_view surname_text = CellText(surname, surname_text_);
  const std::string_view wanted = full_name_;
  return given.size() + 1 + surname_text.size() == wanted.size() && wanted.starts_with(given) &&
         wanted[given.size()] == ' ' && wanted.ends_with(surname_text);
}

std::int32_t FullNameMatcher::GivenFit(std::uint32_t index, std::string_view text) {
  std::int32_t& fit = FitOf(given_fits_, index, kUnknown);
  if (fit == kUnknown) {
    const std::string_view wanted = full_name_;
    fit = text.size() < wanted.size() && wanted.starts_with(text) && wanted[text.size()] == ' '
              ? static_cast<std::int32_t>(text.size())
              : kNoFit;
  }
  return fit;
}

std::int32_t FullNameMatcher::SurnameFit(std::uint32_t index, std::string_view text) {
  std::int32_t& fit = FitOf(surname_fits_, index, kUnknown);
  if (fit == kUnknown) {
    const std::string_view wanted = full_name_;
    fit = text.size() < wanted.size() && wanted.ends_with(text) && wanted[wanted.size() - text.size() - 1] == ' '
              ? static_cast<std::int32_t>(text.size())
              : kNoFit;
  }
  return fit;
}

}  // namespace parvane
