// SPDX-License-Identifier: MIT
#include "data/people_table.h"

#include "data/salary_row.h"

namespace parvane {
namespace {

// The rows are shuffled, so each keyed row lands on a slot of the pair table far from the last
// one, and that table outgrows the caches. Looking up a batch of rows at once lets their slots be
// fetched from memory together instead of one after another; 32 covers the latency.
constexpr std::size_t kBatchRows = 32;

}  // namespace

void PeopleTable::Store(const CellView& given_name, const CellView& surname, const CellView& position) {
  const bool keyed = given_name.shared_string != kNoSharedString && surname.shared_string != kNoSharedString;
  const std::uint64_t key = std::uint64_t{given_name.shared_string} << 32 | surname.shared_string;
  if (keyed && position.shared_string != kNoSharedString) {
    pending_.push_back(PendingRow{key, position.shared_string, given_name.text, surname.text, position.text});
    if (pending_.size() == kBatchRows) Flush();
    return;
  }
  // Rows are stored in sheet order: the batch goes first.
  Flush();
  const std::string_view given = CellText(given_name, given_text_);
  const std::string_view surname_text = CellText(surname, surname_text_);
  const std::size_t entry = keyed ? EntryOfPair(key, given, surname_text) : EntryOfText(given, surname_text);
  SetPosition(entry, position.shared_string, CellText(position, position_text_));
}

std::vector<ListEntry> PeopleTable::TakeEntries() {
  Flush();
  std::vector<ListEntry> entries = names_.TakeEntries();
  for (std::size_t entry = 0; entry < positions_.size(); ++entry) {
    const HeldPosition& held = positions_[entry];
    if (held.shared_string != kNoSharedString) entries[entry].position.assign(held.text, held.size);
  }
  return entries;
}

void PeopleTable::Flush() {
  // Two lookups a row, each far from the last row's: the pair's slot, then the position its
  // entry holds. Each is fetched for the whole batch before any is used.
  for (const PendingRow& row : pending_) __builtin_prefetch(pairs_.HomeAddress(row.key));
  entries_.clear();
  for (const PendingRow& row : pending_) {
    const std::size_t entry = EntryOfPair(row.key, row.given_name, row.surname);
    if (entry < positions_.size()) __builtin_prefetch(&positions_[entry]);
    entries_.push_back(entry);
  }
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    SetPosition(entries_[i], pending_[i].position, pending_[i].position_text);
  }
  pending_.clear();
}

void PeopleTable::SetPosition(std::size_t entry, std::uint32_t shared_string, std::string_view text) {
  if (entry == positions_.size()) positions_.push_back(HeldPosition{});
  HeldPosition& held = positions_[entry];
  if (shared_string == kNoSharedString) {
    // The cell's own text, valid only now.
    names_.entry(entry).position.assign(text);
    held = HeldPosition{};
    return;
  }
  if (shared_string == held.shared_string) return;
  held = HeldPosition{shared_string, static_cast<std::uint32_t>(text.size()), text.data()};
}

std::size_t PeopleTable::EntryOfText(std::string_view given_name, std::string_view surname) {
  full_name_.assign(given_name).append(" ").append(surname);
  return names_.EntryOf(full_name_);
}

std::size_t PeopleTable::EntryOfPair(std::uint64_t key, std::string_view given_name, std::string_view surname) {
  // Two pairs can spell one full name (a text split differently, or repeated in the table), so
  // a new pair finds its entry by the text.
  return pairs_.Find(
      key, [](std::size_t) { return true; }, [&] { return EntryOfText(given_name, surname); });
}

}  // namespace parvane
