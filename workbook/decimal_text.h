// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace parvane {

// How the decimal texts of one kind of cell may be spelled. Workbooks and people write numbers
// in more ways than one, and each caller accepts what its cells have always held.
struct DecimalSpelling {
  // A sign before the digits: none, or one '+' or '-'.
  enum class Sign { None, PlusOrMinus };
  // White space around the number that does not count: none, or spaces and tabs.
  enum class Space { None, SpacesAndTabs };
  // The digits: decimal digits only (a whole number, "2019"), or a decimal with an optional point
  // and exponent ("118817.07", ".5", "5.", "1.5E3").
  enum class Form { Digits, Decimal };

  Sign sign;
  Space space;
  Form form;
};

// The number `text` spells, rounded to the nearest double; nullopt for any other text. Never
// accepted, whatever the spelling: an empty text, a sign alone or twice, infinity and NaN in any
// spelling, hexadecimal, thousands separators or a decimal comma, and a magnitude a double
// cannot hold (too large, or so small it would round to zero).
std::optional<double> ParseDecimal(std::string_view text, DecimalSpelling spelling);

}  // namespace parvane
