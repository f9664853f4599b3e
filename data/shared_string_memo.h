// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parvane {

// A verdict on a cell's text per shared-string index, worked out the first time the index is
// met. The rows are shuffled, so reading the texts themselves would fetch them from all over the
// table, row after row; a byte per index keeps the verdicts of a large table in the cache.
// `Verdict{}` stands for "not worked out yet", so no worked-out verdict may equal it.
template <class Verdict>
class SharedStringMemo {
 public:
  template <class WorkOut>
  Verdict Of(std::uint32_t index, WorkOut work_out) {
    if (index >= verdicts_.size()) verdicts_.resize(std::size_t{index} + 1, Verdict{});
    Verdict& verdict = verdicts_[index];
    if (verdict == Verdict{}) verdict = work_out();
    return verdict;
  }

 private:
  std::vector<Verdict> verdicts_;
};

}  // namespace parvane
