// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace parvane {

// Entry indices by a whole-number key, for the name tables of a search. An empty search stores
// every row of a large sheet, so this is one flat array of (key, entry) slots probed in a line
// from the key's home slot, instead of a chain of nodes per key. `Home::Of(key)` spreads a key
// over the bits the table uses; the entries themselves live with the caller.
template <class Key, class Home>
class OpenAddressingTable {
 public:
  // The entry stored under `key` for which `same(entry)` holds; when there is none, the entry
  // `add()` gives, stored under `key`. A key is a hash where two entries may share one, or the
  // entry's identity itself, where `same` need not look.
  template <class Same, class Add>
  std::size_t Find(Key key, Same same, Add add) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = HomeSlot(key, mask);; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.entry == 0) {
        const std::size_t entry = add();
        slot = Slot{key, static_cast<std::uint32_t>(entry + 1)};
        // Kept at most half full, so probes stay short.
        if (++used_ * 2 > slots_.size()) Grow();
        return entry;
      }
      if (slot.key == key && same(std::size_t{slot.entry} - 1)) return slot.entry - 1;
    }
  }

  // The slot a Find for `key` probes first. The keys of shuffled rows land far apart, so a caller
  // may prefetch it for several keys ahead of their Finds, to have the slots on their way from
  // memory together. The caller issues the prefetch itself: GCC judged a member that did nothing
  // but prefetch to have no effect, and dropped the calls.
  const void* HomeAddress(Key key) const { return &slots_[HomeSlot(key, slots_.size() - 1)]; }

 private:
  struct Slot {
    Key key{};
    std::uint32_t entry = 0;  // entry index + 1; 0 marks a free slot
  };

  static std::size_t HomeSlot(Key key, std::size_t mask) { return Home::Of(key) & mask; }

  void Grow() {
    std::vector<Slot> grown(slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.entry == 0) continue;
      std::size_t at = HomeSlot(slot.key, mask);
      while (grown[at].entry != 0) at = (at + 1) & mask;
      grown[at] = slot;
    }
    slots_ = std::move(grown);
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t used_ = 0;
};

}  // namespace parvane
