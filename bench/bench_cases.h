// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <span>

#include "bench/sample_workbook.h"

namespace parvane::bench {

// What one run of a case measured.
struct Measure {
  double seconds = 0;
  std::uint64_t bytes = 0;  // inflated bytes the case went through
  std::uint64_t rows = 0;
  std::uint64_t matches = 0;
};

struct BenchCase {
  const char* name;
  const char* about;
  Measure (*run)(const SampleWorkbook&);
  // Also run with the program limited to two and to four processors: what the search window
  // does, and the limit and the scan it is judged against.
  bool at_each_count;
};

// The cases, in the order they run; add new ones to its table.
std::span<const BenchCase> BenchCases();

// One line of figures on standard output, printf-style.
void PrintLine(const char* format, auto... values) {
  std::array<char, 512> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  std::cout << text.data() << '\n';
}

// This process's resident memory now.
std::uint64_t ResidentKiB();

}  // namespace parvane::bench
