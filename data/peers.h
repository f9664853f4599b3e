// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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
// span is known. Per year of a row: its given name, surname, employer and position as text ids
// (one id per distinct text, so ids compare as the texts do; a shared string's text is looked up
// once per index) and its salary_paid, 24 bytes a row.
class PeerRows {
 public:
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
    std::uint32_t given_name, surname, employer, position;  // text ids
    double salary_paid;                                     // NaN where the cell is not a number
  };
  // One year's rows in sheet order, in blocks that never move once filled, so a full sheet is
  // never held twice while it grows.
  struct Year {
    std::vector<std::vector<Row>> blocks;
  };
  struct Job {
    std::uint32_t employer, position;  // text ids
    bool Holds(const Row& row) const { return row.employer == employer && row.position == position; }
  };
  struct Candidate;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Candidates = std::unordered_map<std::string, Candidate, TextHash, std::equal_to<>>;

  Year& YearOf(long year);
  Year& NewYear(long year);
  const Year* FindYear(long year) const;
  std::uint32_t TextId(const CellView& cell);
  std::uint32_t TextIdFirstMet(const CellView& cell);
  std::uint32_t Intern(std::string_view text);
  std::optional<std::uint32_t> FindId(std::string_view text) const;
  std::string_view FullName(const Row& row, std::string& scratch) const;
  Candidates NamesInJob(const Year& last_year, const Job& job, std::string_view full_name) const;
  std::vector<bool> GivenNamesOf(const Candidates& candidates) const;
  void ForEachCandidateRow(const Year& year, Candidates& candidates,
                           const std::function<void(Candidate&, const Row&)>& settle) const;

  std::vector<std::uint32_t> ids_of_shared_;  // per shared-string index: text id + 1; 0 not met yet
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> ids_of_text_;
  std::vector<std::string> texts_;  // by text id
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

// The peers of the selected person `full_name` over the verdict's span, in the job of the
// history's last-year row.
//
// Edges: no peers where the verdict compares nothing: no buying power growth (nothing to compare,
// or the price change unknown), or the history took a later row over an earlier one for some
// year (rows of more than one person may be mixed, so the job may not be the person's).
std::optional<Peers> PeersOver(const HistoryResult& result, const BuyingPower& power, std::string_view full_name);

}  // namespace parvane
