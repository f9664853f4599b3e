// SPDX-License-Identifier: MIT
#include "data/peers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <unordered_set>
#include <utility>

#include "data/buying_power.h"
#include "data/salary_history.h"
#include "data/salary_row.h"
#include "data/shared_string_memo.h"

namespace parvane {
namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// 96 KiB of rows a block: a year's last block, partly filled, leaves little unused.
constexpr std::size_t kBlockRows = 4096;
// A chunk of blocks, the size and alignment of a huge page, so a system that backs large
// allocations with huge pages can take a chunk whole.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The years looked up without hashing: from a few decades before the first one met to a few
// centuries after; others (typing errors, mostly) take the hash.
constexpr long kNearYearsBefore = 64;
constexpr std::size_t kNearYears = 512;

}  // namespace

template <class Visit>
void PeerRows::ForEachRow(const Year& year, const Visit& visit) {
  for (std::size_t b = 0; b < year.blocks.size(); ++b) {
    const std::size_t rows = b + 1 == year.blocks.size() ? year.last_block_rows : kBlockRows;
    for (std::size_t r = 0; r < rows; ++r) visit(year.blocks[b][r]);
  }
}

// A full name met in the job in the last year, with the salaries of its counting rows.
struct PeerRows::Candidate {
  bool in_job = true;  // whether the last row of the last year is in the job
  double last_salary = kNotANumber;
  double first_salary = kNotANumber;
};

// The hot path: every row of the sheet passes here on the thread that reads the sheet.
void PeerRows::Add(const RowView& row) {
  if (row.cells.size() <= kYear) return;  // no year: the heading row, a row without cells
  const CellView* cells = row.cells.data();
  long year = 0;
  if (!WholeYearOf(cells[kYear], year)) return;
  const CellView& salary = cells[kSalaryPaid];
  const Row kept{TextRef(cells[kGivenName]), TextRef(cells[kSurname]), TextRef(cells[kEmployer]),
                 TextRef(cells[kPosition]), salary.is_number ? salary.number : kNotANumber};
  Year& rows = RowsOfYear(year);
  Row* block = rows.last_block_rows == kBlockRows || rows.blocks.empty() ? NewBlock(rows) : rows.blocks.back();
  block[rows.last_block_rows++] = kept;
}

void PeerRows::ChunkFree::operator()(Row* chunk) const { std::free(chunk); }

PeerRows::Row* PeerRows::NewBlock(Year& year) {
  constexpr std::size_t kBlocksPerChunk = kHugePage / (kBlockRows * sizeof(Row));
  // A moved-from PeerRows keeps its count but not its chunks.
  if (chunk_blocks_left_ == 0 || chunks_.empty()) {
    void* chunk = std::aligned_alloc(kHugePage, kHugePage);
    if (!chunk) throw std::bad_alloc();
    chunks_.emplace_back(static_cast<Row*>(chunk));
    chunk_blocks_left_ = kBlocksPerChunk;
  }
  Row* block = chunks_.back().get() + (kBlocksPerChunk - chunk_blocks_left_) * kBlockRows;
  --chunk_blocks_left_;
  year.blocks.push_back(block);
  year.last_block_rows = 0;
  return block;
}

PeerRows::Year& PeerRows::RowsOfYear(long year) {
  // A year before the base wraps around to a place far beyond the table.
  const auto place = static_cast<std::size_t>(year - year_base_);
  if (place < near_years_.size() && near_years_[place] != 0) return years_[near_years_[place] - 1];
  return NewYear(year);
}

PeerRows::Year& PeerRows::NewYear(long year) {
  if (near_years_.empty()) {
    year_base_ = year - kNearYearsBefore;
    near_years_.assign(kNearYears, 0);
  }
  const auto [found, added] = year_places_.try_emplace(year, years_.size());
  if (added) years_.emplace_back();
  const auto place = static_cast<std::size_t>(year - year_base_);
  if (place < near_years_.size()) near_years_[place] = static_cast<std::uint32_t>(found->second + 1);
  return years_[found->second];
}

const PeerRows::Year* PeerRows::FindYear(long year) const {
  const auto found = year_places_.find(year);
  return found == year_places_.end() ? nullptr : &years_[found->second];
}

std::uint32_t PeerRows::TextRefFirstMet(const CellView& cell) {
  if (cell.shared_string == kNoSharedString) {
    const std::string_view text = CellText(cell, scratch_);
    const auto found = copied_refs_.find(text);
    if (found != copied_refs_.end()) return found->second;
    const auto ref = static_cast<std::uint32_t>(copied_.size()) | kCopied;
    copied_refs_.emplace(copied_.emplace_back(text), ref);
    return ref;
  }
  if (cell.shared_string >= shared_met_.size()) {
    shared_met_.resize(std::size_t{cell.shared_string} + 1, 0);
    shared_.resize(shared_met_.size());
  }
  shared_met_[cell.shared_string] = 1;
  shared_[cell.shared_string] = cell.text;
  return cell.shared_string;
}

std::string_view PeerRows::FullName(const Row& row, std::string& scratch) const {
  scratch.assign(TextOf(row.given_name)).append(1, ' ').append(TextOf(row.surname));
  return scratch;
}

// A yes or no about a text reference's text, worked out once for each reference: a year's rows
// name each employer, position and given name thousands of times. One text under two references
// (a table of shared strings may hold it twice) is simply worked out twice.
template <class Test>
auto PeerRows::ByReference(Test test) const {
  enum class Answer : std::uint8_t { Unknown, Yes, No };
  return [this, test = std::move(test), shared = SharedStringMemo<Answer>(),
          copied = SharedStringMemo<Answer>()](std::uint32_t ref) mutable {
    SharedStringMemo<Answer>& memo = ref & kCopied ? copied : shared;
    return memo.Of(ref & ~kCopied, [&] { return test(TextOf(ref)) ? Answer::Yes : Answer::No; }) == Answer::Yes;
  };
}

PeerRows::RowTest PeerRows::InJob(const PeerQuery& query) const {
  const auto is_employer = [employer = query.employer](std::string_view text) { return text == employer; };
  const auto is_position = [position = query.position](std::string_view text) { return text == position; };
  return [employer = ByReference(is_employer), position = ByReference(is_position)](const Row& row) mutable {
    return employer(row.employer) && position(row.position);
  };
}

// Every other full name with a row in the job in the last year.
PeerRows::Candidates PeerRows::NamesInJob(const Year& last_year, const PeerQuery& query, const RowTest& in_job) const {
  Candidates candidates;
  std::string name;
  ForEachRow(last_year, [&](const Row& row) {
    if (in_job(row) && FullName(row, name) != query.full_name) candidates.try_emplace(name);
  });
  return candidates;
}

void PeerRows::ForEachCandidateRow(const Year& year, Candidates& candidates,
                                   const std::function<void(Candidate&, const Row&)>& settle) const {
  // What may stand before a candidate's surname: a row whose given name is none of these is no
  // candidate's, and its full name need not be built.
  std::unordered_set<std::string_view> given_names;
  for (const auto& entry : candidates) {
    const std::string_view name = entry.first;
    for (std::size_t space = name.find(' '); space != std::string_view::npos; space = name.find(' ', space + 1))
      given_names.insert(name.substr(0, space));
  }
  const auto is_given_name = [&](std::string_view text) { return given_names.contains(text); };
  auto given_name = ByReference(is_given_name);
  std::string name;
  ForEachRow(year, [&](const Row& row) {
    if (!given_name(row.given_name)) return;
    FullName(row, name);
    const auto candidate = candidates.find(name);
    if (candidate != candidates.end()) settle(candidate->second, row);
  });
}

std::vector<double> PeerRows::SalaryGrowthsOfPeers(const PeerQuery& query) const {
  std::vector<double> growths;
  const Year* first_year = FindYear(query.first_year);
  const Year* last_year = FindYear(query.last_year);
  if (query.first_year >= query.last_year || !first_year || !last_year) return growths;
  const RowTest in_job = InJob(query);
  Candidates candidates = NamesInJob(*last_year, query, in_job);
  if (candidates.empty()) return growths;
  // Rows of one year come in sheet order, so the last row of each full name settles it.
  ForEachCandidateRow(*last_year, candidates, [&](Candidate& candidate, const Row& row) {
    candidate.in_job = in_job(row);
    candidate.last_salary = row.salary_paid;
  });
  ForEachCandidateRow(*first_year, candidates,
                      [](Candidate& candidate, const Row& row) { candidate.first_salary = row.salary_paid; });
  for (const auto& entry : candidates) {
    const Candidate& candidate = entry.second;
    // NaN compares false: a salary that is not a number fails both tests.
    if (candidate.in_job && candidate.first_salary > 0 && !std::isnan(candidate.last_salary)) {
      growths.push_back(candidate.last_salary / candidate.first_salary - 1);
    }
  }
  std::sort(growths.begin(), growths.end());
  return growths;
}

std::optional<double> Peers::median_salary_growth() const {
  const std::size_t count = salary_growths.size();
  if (count == 0) return std::nullopt;
  if (count % 2 == 1) return salary_growths[count / 2];
  return (salary_growths[count / 2 - 1] + salary_growths[count / 2]) / 2;
}

std::optional<Peers> PeersOver(const HistoryResult& result, const BuyingPower& power) {
  if (!power.buying_power_growth || !result.years_with_several_rows.empty() || !result.peers) return std::nullopt;
  if (result.peers->first_year != power.first_year || result.peers->last_year != power.last_year) return std::nullopt;
  Peers peers = *result.peers;
  peers.salary_growth = power.salary_growth.value_or(0);
  return peers;
}

}  // namespace parvane
