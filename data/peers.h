// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/cell_value.h"

namespace parvane {

struct BuyingPower;
struct HistoryResult;

// Who a person's peers are: the others in the job (employer and position) of the person's
// last-year row, over the verdict's span.
struct PeerQuery {
  std::string_view full_name;  // the person's, left out of their own peers
  std::string_view employer;
  std::string_view position;
  long first_year = 0;
  long last_year = 0;
};

// What the peers need of every row of the salaries sheet, kept as the rows go by, before the
// span is known: per year of a row, its given name, surname, employer and position as text
// references and its salary_paid, 24 bytes a row. A shared string is referred to by its index
// and read where the workbook holds it, so the texts of shared strings must stay valid (the
// workbook open) until the peers are settled; other texts are copied once each.
class PeerRows {
 public:
  PeerRows() = default;
  PeerRows(PeerRows&&) = default;
  PeerRows& operator=(PeerRows&&) = default;
  // The copied texts' index points into their own store.
  PeerRows(const PeerRows&) = delete;
  PeerRows& operator=(const PeerRows&) = delete;

  // Keeps the row under its year. A row whose year is no whole year (the heading row, a row
  // without cells) is no one's row in any year and is left out.
  void Add(const RowView& row);

  // The salary growth of each peer, ascending: last-year salary / first-year salary - 1. A peer
  // is every other full name (given name, a space, surname) with a row in the first year and a
  // row in the last, where, of several rows of one full name in one year, the last in sheet
  // order counts, as in the history. The counting first-year row has salary_paid above 0 and the
  // counting last-year row the query's employer and position (texts compared exactly; a number
  // cell reads as a person writes it) and a salary_paid that is a number.
  //
  // Edges: a full name whose last row of the last year is in another job is no peer, though an
  // earlier row of that year was in this one; a first_year not before last_year gives no peers.
  std::vector<double> SalaryGrowthsOfPeers(const PeerQuery& query) const;

 private:
  struct Row {
    std::uint32_t given_name, surname, employer, position;  // text references
    double salary_paid;                                     // NaN where the cell is not a number
  };
  // One year's rows in sheet order, in blocks that never move once filled, so a full sheet is
  // never held twice while it grows; all blocks but the last are full.
  struct Year {
    std::vector<Row*> blocks;
    std::size_t last_block_rows = 0;
  };
  // The blocks are cut from a few large chunks rather than allocated one by one; a system that
  // backs them with huge pages spares the thread that reads the sheet thousands of page faults.
  struct ChunkFree {
    void operator()(Row* chunk) const;
  };
  struct Candidate;
  using Candidates = std::unordered_map<std::string, Candidate>;

  Row* NewBlock(Year& year);
  template <class Visit>
  static void ForEachRow(const Year& year, const Visit& visit);
  Year& RowsOfYear(long year);
  Year& NewYear(long year);
  const Year* FindYear(long year) const;
  std::uint32_t TextRef(const CellView& cell) {
    // kNoSharedString is never below the size.
    if (cell.shared_string < shared_met_.size() && shared_met_[cell.shared_string]) return cell.shared_string;
    return TextRefFirstMet(cell);
  }
  std::uint32_t TextRefFirstMet(const CellView& cell);
  std::string_view TextOf(std::uint32_t ref) const { return ref & kCopied ? copied_[ref & ~kCopied] : shared_[ref]; }
  template <class Test>
  auto ByReference(Test test) const;
  std::string_view FullName(const Row& row, std::string& scratch) const;
  using RowTest = std::function<bool(const Row&)>;
  // Whether a row is in the query's job: its employer and position.
  RowTest InJob(const PeerQuery& query) const;
  Candidates NamesInJob(const Year& last_year, const PeerQuery& query, const RowTest& in_job) const;
  void ForEachCandidateRow(const Year& year, Candidates& candidates,
                           const std::function<void(Candidate&, const Row&)>& settle) const;

  // A reference with this bit is an index into copied_; without, a shared-string index.
  static constexpr std::uint32_t kCopied = 0x80000000u;

  std::vector<std::uint8_t> shared_met_;  // per shared-string index: 1 once its text is in shared_
  std::vector<std::string_view> shared_;
  std::deque<std::string> copied_;  // a deque: its texts stay where they are as it grows
  std::unordered_map<std::string_view, std::uint32_t> copied_refs_;
  std::vector<std::unique_ptr<Row, ChunkFree>> chunks_;
  std::size_t chunk_blocks_left_ = 0;  // blocks not yet cut from the last chunk
  std::vector<Year> years_;
  std::unordered_map<long, std::size_t> year_places_;  // year to its place in years_
  // The places of the years from year_base_ on, + 1 (0: none yet), looked up without hashing:
  // a salaries sheet spans a few decades.
  long year_base_ = 0;
  std::vector<std::uint32_t> near_years_;
  std::string scratch_;
};

// A selection's peers and how they fared beside the person.
struct Peers {
  std::string full_name;  // the person's
  std::string employer;
  std::string position;
  long first_year = 0;
  long last_year = 0;
  double salary_growth = 0;            // the person's, as the verdict has it
  std::vector<double> salary_growths;  // the peers', ascending

  // The middle one of salary_growths, or the mean of the two middle ones of an even count; none
  // without peers.
  std::optional<double> median_salary_growth() const;
};

// The peers of the selection as ReadData settled them, set beside the person's verdict.
//
// Edges: no peers where the verdict compares nothing: no buying power growth (nothing to compare,
// or the price change unknown), or the history took a later row over an earlier one for some
// year (rows of more than one person may be mixed, so the job may not be the person's).
std::optional<Peers> PeersOver(const HistoryResult& result, const BuyingPower& power);

}  // namespace parvane
