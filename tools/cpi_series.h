// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>

namespace parvane {

// One year of the sample inflation table: the yearly average change of the consumer price index.
struct CpiYear {
  int year;
  double percent;
};

// The sample's CPI series, 2000-2024. Illustrative: it looks like a national series but is no
// official figure. The salary generator reads it too, so that its people who outgrow or fall
// behind inflation do so against the very table the program will load.
inline constexpr std::array<CpiYear, 25> kSampleCpi{{
    {2000, 3.4}, {2001, 2.8}, {2002, 1.6},  {2003, 2.3}, {2004, 2.7}, {2005, 3.4}, {2006, 3.2},
    {2007, 2.8}, {2008, 3.8}, {2009, -0.4}, {2010, 1.6}, {2011, 3.2}, {2012, 2.1}, {2013, 1.5},
    {2014, 1.6}, {2015, 0.1}, {2016, 1.3},  {2017, 2.1}, {2018, 2.4}, {2019, 1.8}, {2020, 1.2},
    {2021, 4.7}, {2022, 8.0}, {2023, 4.1},  {2024, 2.9},
}};

inline constexpr std::optional<double> SampleCpi(int year) {
  for (const CpiYear& entry : kSampleCpi) {
    if (entry.year == year) return entry.percent;
  }
  return std::nullopt;
}

}  // namespace parvane
