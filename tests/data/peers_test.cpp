// SPDX-License-Identifier: MIT
#include "data/peers.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/buying_power.h"
#include "data/salary_history.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"

namespace parvane {
namespace {

// Checks who counts as a peer, someone else in the person's last job, and how much each peer's
// salary grew. The case table goes straight to PeerRows: Fed adds the rows one by one, with
// shared-string indices and then without, Query asks for the growths, and ExpectGrowths compares
// them and their median. The tests at the end take the longer path through PeersRead, which writes
// both workbooks to a temporary folder, reads them with ReadData and gives the result to PeersOver
// with a verdict made by hand.
constexpr double kTolerance = 1e-12;
constexpr const char* kPerson = "MARGOT QUILLFEATHER";
// Matched as a whole text: in one case a single trailing space makes it another employer, and the
// person there no peer.
constexpr const char* kEmployer = "Quillmarsh Water Board";
constexpr const char* kPosition = "Senior Policy Analyst";

// One salaries row as the sheet holds it; `shared` gives its four text cells shared-string
// indices, as most workbooks have them.
struct Row {
  // The fields are not in the sheet's column order, and taxable benefits have no field; Fed and
  // PeersRead both reorder them and put a 0 in that column.
  CellValue given_name;
  CellValue surname;
  CellValue employer = kEmployer;
  CellValue position = kPosition;
  CellValue salary_paid;
  CellValue year;
};

Row Margot(double salary, long year) {
  return {"MARGOT", "QUILLFEATHER", kEmployer, kPosition, salary, static_cast<double>(year)};
}
Row Peer(const char* given_name, double salary, long year) {
  return {given_name, "FENWICK", kEmployer, kPosition, salary, static_cast<double>(year)};
}

CellView ViewOf(const CellValue& value, std::uint32_t shared_string = kNoSharedString) {
  if (value.is_number()) return CellView::Number(value.number());
  return CellView::Text(value.text(), shared_string);
}

// Feeds the rows in order, the texts keyed by a table of shared strings unless `inline_texts`.
PeerRows Fed(const std::vector<Row>& rows, bool inline_texts = false) {
  PeerRows peer_rows;
  std::vector<std::string> table;
  const auto index = [&](const std::string& text) {
    if (inline_texts) return kNoSharedString;
    // Looks for the text first, so equal texts share one index: an ADA row fed first gets employer
    // 0, surname 1, given name 2 and position 3, and her next row in the job reuses all four. The
    // table holds distinct texts only, which keeps this linear search short even for the long
    // sheet.
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i] == text) return static_cast<std::uint32_t>(i);
    table.push_back(text);
    return static_cast<std::uint32_t>(table.size() - 1);
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const auto view = [&](const CellValue& value) {
      return ViewOf(value, value.is_text() ? index(value.text()) : kNoSharedString);
    };
    // The order must be that of the sheet's columns, the same as in the heading row of PeersRead;
    // the 0.0 fills the taxable benefits.
    const std::vector<CellView> cells = {view(row.employer), view(row.surname),     view(row.given_name),
                                         view(row.position), view(row.salary_paid), view(0.0),
                                         view(row.year)};
    // `cells` is gone at the end of this pass, so whatever is needed later has to be taken during
    // the call.
    peer_rows.Add(RowView{r, cells});
  }
  return peer_rows;
}

PeerQuery Query(long first_year = 2014, long last_year = 2024) {
  return PeerQuery{kPerson, kEmployer, kPosition, first_year, last_year};
}

struct PeerCase {
  const char* behaviour;
  std::vector<Row> rows;
  // Each is the last salary / the first salary - 1, so 100 and then 120 gives 0.2. The order
  // matters, since they are compared place by place with the growths found.
  std::vector<double> growths;  // ascending
  // Empty when there are no peers. For an even count it is the mean of the two middle growths: for
  // -0.1, 0.2, 0.5 and 2.0 it is (0.2 + 0.5) / 2 = 0.35.
  std::optional<double> median = {};
};

// clang-format off
const PeerCase kPeerCases[] = {
    {"the person is left out of their own peers", {Margot(100, 2014), Margot(130, 2024)}, {}},
    {"a peer in the job in both years", {Margot(100, 2014), Peer("ADA", 100, 2014), Peer("ADA", 120, 2024)}, {0.2}, 0.2},
    {"a peer needs only the last year in the job",
     {{"ADA", "FENWICK", "Brackwater Council", "Clerk", 50, 2014.0}, Peer("ADA", 100, 2024)}, {1.0}, 1.0},
    {"no first-year row is no peer", {Peer("ADA", 100, 2015), Peer("ADA", 120, 2024)}, {}},
    {"a first-year salary of 0 is no peer", {Peer("ADA", 0, 2014), Peer("ADA", 120, 2024)}, {}},
    {"a first-year salary that is not a number is no peer",
     {{"ADA", "FENWICK", kEmployer, kPosition, "n/a", 2014.0}, Peer("ADA", 120, 2024)}, {}},
    {"a last-year salary that is not a number is no peer",
     {Peer("ADA", 100, 2014), {"ADA", "FENWICK", kEmployer, kPosition, "n/a", 2024.0}}, {}},
    {"no last-year row is no peer", {Peer("ADA", 100, 2014), Peer("ADA", 120, 2023)}, {}},
    {"another position in the last year is no peer",
     {Peer("ADA", 100, 2014), {"ADA", "FENWICK", kEmployer, "Policy Analyst", 120, 2024.0}}, {}},
    {"another employer in the last year is no peer",
     {Peer("ADA", 100, 2014), {"ADA", "FENWICK", "Quillmarsh Water Board ", kPosition, 120, 2024.0}}, {}},
    {"of several last-year rows the last counts",
     {Peer("ADA", 100, 2014), Peer("ADA", 110, 2024), Peer("ADA", 150, 2024)}, {0.5}, 0.5},
    {"a last row of the last year in another job is no peer",
     {Peer("ADA", 100, 2014), Peer("ADA", 110, 2024), {"ADA", "FENWICK", kEmployer, "Clerk", 150, 2024.0}}, {}},
    {"a last row of the last year back in the job is a peer",
     {Peer("ADA", 100, 2014), {"ADA", "FENWICK", kEmployer, "Clerk", 150, 2024.0}, Peer("ADA", 110, 2024)}, {0.1}, 0.1},
    {"of several first-year rows the last counts",
     {Peer("ADA", 50, 2014), Peer("ADA", 100, 2014), Peer("ADA", 120, 2024)}, {0.2}, 0.2},
    {"a last first-year row at 0 is no peer, though an earlier one was paid",
     {Peer("ADA", 100, 2014), Peer("ADA", 0, 2014), Peer("ADA", 120, 2024)}, {}},
    {"one full name split two ways is one peer",
     {{"ADA MAE", "FENWICK", kEmployer, kPosition, 100, 2014.0}, {"ADA", "MAE FENWICK", kEmployer, kPosition, 130, 2024.0}},
     {0.3}, 0.3},
    {"years between do not count", {Peer("ADA", 100, 2014), Peer("ADA", 500, 2019), Peer("ADA", 120, 2024)}, {0.2}, 0.2},
    {"two peers", {Peer("ADA", 100, 2014), Peer("ADA", 120, 2024), Peer("BO", 100, 2014), Peer("BO", 90, 2024)},
     {-0.1, 0.2}, 0.05},
    {"an odd count: the middle one",
     {Peer("ADA", 100, 2014), Peer("ADA", 120, 2024), Peer("BO", 100, 2014), Peer("BO", 90, 2024),
      Peer("CY", 100, 2014), Peer("CY", 300, 2024)}, {-0.1, 0.2, 2.0}, 0.2},
    {"an even count: the mean of the two middle ones",
     {Peer("ADA", 100, 2014), Peer("ADA", 120, 2024), Peer("BO", 100, 2014), Peer("BO", 90, 2024),
      Peer("CY", 100, 2014), Peer("CY", 300, 2024), Peer("DI", 100, 2014), Peer("DI", 150, 2024)},
     {-0.1, 0.2, 0.5, 2.0}, 0.35},
    {"a year given as digits counts as that year",
     {{"ADA", "FENWICK", kEmployer, kPosition, 100, "2014"}, Peer("ADA", 120, 2024)}, {0.2}, 0.2},
    {"a heading row is no one's row", {{"given_name", "surname", "employer", "position", "salary_paid", "year"}}, {}},
};
// clang-format on

class PeersTest : public ::testing::TestWithParam<PeerCase> {};

void ExpectGrowths(const std::vector<double>& found, const PeerCase& tested, const char* how) {
  // A difference in size has to stop the helper here, because the loop below uses the places of
  // the found growths to index the expected ones.
  ASSERT_EQ(found.size(), tested.growths.size()) << tested.behaviour << how << ": the number of peers";
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], tested.growths[i], kTolerance) << tested.behaviour << how << ": peer " << i;
  Peers peers;
  peers.salary_growths = found;
  const std::optional<double> median = peers.median_salary_growth();
  ASSERT_EQ(median.has_value(), tested.median.has_value()) << tested.behaviour << how << ": the median";
  if (median) {
    EXPECT_NEAR(*median, *tested.median, kTolerance) << tested.behaviour << how << ": the median";
  }
}

TEST_P(PeersTest, FindsTheOthersInThePersonsLastJob) {
  const PeerCase& tested = GetParam();
  ExpectGrowths(Fed(tested.rows).SalaryGrowthsOfPeers(Query()), tested, " (shared strings)");
  // The same rows without indices must give the same peers, so the result cannot depend on how the
  // texts are stored.
  ExpectGrowths(Fed(tested.rows, true).SalaryGrowthsOfPeers(Query()), tested, " (inline texts)");
}

INSTANTIATE_TEST_SUITE_P(Rule, PeersTest, ::testing::ValuesIn(kPeerCases), testing::NamedByBehaviour());

TEST(Peers, TextsAreComparedExactlyAsStored) {
  // Two shared strings of one text are one employer; a number cell reads as a person writes it.
  const std::vector<Row> rows = {Peer("ADA", 100, 2014), {"ADA", "FENWICK", 2024.0, 17.0, 120, 2024.0}};
  // The employer 2024.0 and the position 17.0 are number cells in ADA's last-year row, and they
  // must match "2024" and "17", without a decimal point. Her other job in the first year does not
  // matter.
  const PeerQuery query{kPerson, "2024", "17", 2014, 2024};
  EXPECT_EQ(Fed(rows).SalaryGrowthsOfPeers(query).size(), 1u) << "a number cell should read as its text";
  const PeerQuery other_case{kPerson, "2024", "17.0", 2014, 2024};
  EXPECT_TRUE(Fed(rows).SalaryGrowthsOfPeers(other_case).empty()) << "17 should not read as 17.0";
}

TEST(Peers, ASpanOfOneYearHasNoPeers) {
  // Two rows of one year would look like a rise of 20%, but with the first and last year equal
  // there is nothing to compare.
  const PeerRows rows = Fed({Peer("ADA", 100, 2024), Peer("ADA", 120, 2024)});
  EXPECT_TRUE(rows.SalaryGrowthsOfPeers(Query(2024, 2024)).empty());
}

TEST(Peers, ARowCountsWhereverItLiesInALongSheet) {
  // Rows of a year are kept in blocks cut from larger chunks: peers first met before, between
  // and after a few hundred thousand rows of both years must all count, and none of the others.
  std::vector<Row> rows = {Peer("ADA", 100, 2014)};
  for (int r = 0; r < 300000; ++r) {
    // BO has the employer but another position, so none of these rows may count. An even `r` gives
    // 2014 and an odd one 2024, so the two years alternate through the sheet.
    rows.push_back({"BO", "FENWICK", kEmployer, "Clerk", 100, r % 2 == 0 ? 2014.0 : 2024.0});
    // CY's two rows land together in the middle, while ADA's lie at opposite ends, with the whole
    // filler between her first and last year.
    if (r == 150000) rows.insert(rows.end(), {Peer("CY", 200, 2014), Peer("CY", 210, 2024)});
  }
  rows.insert(rows.end(), {Peer("ADA", 110, 2024), Peer("DEE", 400, 2014), Peer("DEE", 500, 2024)});
  const std::vector<double> growths = Fed(rows).SalaryGrowthsOfPeers(Query());
  ASSERT_EQ(growths.size(), 3u);
  // The growths come in ascending order, not in sheet order: CY with 210 / 200 - 1, then ADA with
  // 110 / 100 - 1, then DEE with 500 / 400 - 1.
  EXPECT_NEAR(growths[0], 0.05, kTolerance);
  EXPECT_NEAR(growths[1], 0.10, kTolerance);
  EXPECT_NEAR(growths[2], 0.25, kTolerance);
}

// The selection's peers, settled by ReadData in its pass over the salaries sheet: in the job of
// the history's last year, none without a verdict.
std::optional<Peers> PeersRead(const std::vector<Row>& rows, const BuyingPower& power) {
  testing::TempDir folder;
  testing::SheetRows sheet = {
      {"employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year"}};
  for (const Row& row : rows)
    sheet.push_back({row.employer, row.surname, row.given_name, row.position, row.salary_paid, 0, row.year});
  testing::WriteXlsx(folder / "Salaries.xlsx", sheet);
  testing::WriteXls(folder / "Inflation_CPI.xls", testing::CpiRows({{2014, 1.6}, {2024, 2.9}}));
  std::ostringstream trace;
  return PeersOver(ReadData(folder / "Salaries.xlsx", folder / "Inflation_CPI.xls", kPerson, trace), power);
}

BuyingPower Compared(long first_year, long last_year, double salary_growth) {
  BuyingPower power;
  power.first_year = first_year;
  power.last_year = last_year;
  power.salary_growth = salary_growth;
  power.price_growth = 0.1;
  power.buying_power_growth = (1 + salary_growth) / 1.1 - 1;
  return power;
}

// Margot moves from Policy Analyst to Senior Policy Analyst. ADA holds the later job and rises by
// 0.2, while BO stays in the earlier one and rises by 0.1, so taking the job from the first year
// would return BO's growth instead of ADA's.
const std::vector<Row> kChangedPosition = {{"MARGOT", "QUILLFEATHER", kEmployer, "Policy Analyst", 100, 2014.0},
                                           Margot(130, 2024),
                                           Peer("ADA", 100, 2014),
                                           Peer("ADA", 120, 2024),
                                           {"BO", "FENWICK", kEmployer, "Policy Analyst", 100, 2014.0},
                                           {"BO", "FENWICK", kEmployer, "Policy Analyst", 110, 2024.0}};

TEST(Peers, AreThoseOfTheLastYearsJob) {
  const std::optional<Peers> peers = PeersRead(kChangedPosition, Compared(2014, 2024, 0.3));
  ASSERT_TRUE(peers.has_value());
  EXPECT_EQ(peers->full_name, kPerson);
  EXPECT_EQ(peers->employer, kEmployer);
  EXPECT_EQ(peers->position, kPosition) << "the position of the last year's row, not the first's";
  EXPECT_EQ(peers->first_year, 2014);
  EXPECT_EQ(peers->last_year, 2024);
  EXPECT_DOUBLE_EQ(peers->salary_growth, 0.3) << "the person's growth as the verdict has it";
  ASSERT_EQ(peers->salary_growths.size(), 1u);
  EXPECT_NEAR(peers->salary_growths.front(), 0.2, kTolerance);
}

TEST(Peers, NoneWhereTheVerdictComparesNothing) {
  BuyingPower unknown_prices = Compared(2014, 2024, 0.3);
  // Takes the shape of a BuyingPowerOver verdict when a year has no CPI: the salary growth stays,
  // the price and buying power growths are empty, and the year is named.
  unknown_prices.price_growth.reset();
  unknown_prices.buying_power_growth.reset();
  unknown_prices.year_without_cpi = 2017;
  EXPECT_FALSE(PeersRead(kChangedPosition, unknown_prices)) << "the price change is unknown";

  BuyingPower one_year;
  // The growths stay unset, as in a verdict over a single year, so no peers are due although ADA
  // shares the job in 2024.
  one_year.first_year = one_year.last_year = 2024;
  EXPECT_FALSE(PeersRead({Margot(130, 2024), Peer("ADA", 120, 2024)}, one_year)) << "nothing to compare";

  std::vector<Row> mixed = kChangedPosition;
  // Gives the person a second 2014 row beside the one at 100. The verdict passed in is complete,
  // so this repeated year alone must rule out the peers.
  mixed.push_back(Margot(90, 2014));
  EXPECT_FALSE(PeersRead(mixed, Compared(2014, 2024, 0.3))) << "rows may be mixed";
}

}  // namespace
}  // namespace parvane
