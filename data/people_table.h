// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/name_search.h"
#include "data/open_addressing_table.h"
#include "workbook/cell_value.h"

namespace parvane {

// The name table of one search, fed the name and position cells of each matching row: the
// same list, order and entries as a NameDct fed the texts. An empty search stores every row of
// a large sheet, so a row of a person already met costs a hash of the two shared-string indices
// of the given name and surname and an integer compare; the full name's text is built once per
// pair of indices, and a position's text is copied once per entry, by TakeEntries. Cells without
// an index (inline strings, numbers) take the text path.
class PeopleTable {
 public:
  void Store(const CellView& given_name, const CellView& surname, const CellView& position);
  std::vector<ListEntry> TakeEntries();

 private:
  // Keyed by the pair of shared-string indices itself, so a slot's key is its entry's identity.
  // Fibonacci hashing: the multiply spreads both indices over the high bits the table uses.
  struct PairHome {
    static std::size_t Of(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32); }
  };
  // A keyed row waiting for its batch. Texts of shared strings stay valid while the workbook is
  // open (so TakeEntries must come before it closes), and are read only for a pair not met
  // before or a position that changed.
  struct PendingRow {
    std::uint64_t key;
    std::uint32_t position;
    std::string_view given_name, surname, position_text;
  };

  void Flush();
  std::size_t EntryOfText(std::string_view given_name, std::string_view surname);
  std::size_t EntryOfPair(std::uint64_t key, std::string_view given_name, std::string_view surname);
  void SetPosition(std::size_t entry, std::uint32_t shared_string, std::string_view text);

  NameDct names_;
  // Per entry, the position of its last row when that was a shared string: its index, to tell
  // a change, and its text, which TakeEntries copies into the entry once. Copied row by row, the
  // texts of a shuffled sheet cost a cache miss on a far entry for every change of position.
  // kNoSharedString: the entry holds its position's text itself (from a cell without an index).
  struct HeldPosition {
    std::uint32_t shared_string = kNoSharedString;
    std::uint32_t size = 0;
    const char* text = nullptr;
  };
  std::vector<HeldPosition> positions_;
  OpenAddressingTable<std::uint64_t, PairHome> pairs_;
  std::vector<PendingRow> pending_;
  std::vector<std::size_t> entries_;  // of the pending rows, while a batch is flushed
  std::string given_text_, surname_text_, position_text_, full_name_;
};

}  // namespace parvane
