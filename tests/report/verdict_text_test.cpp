// SPDX-License-Identifier: MIT
#include "report/verdict_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace parvane {
namespace {

// Sets the two years and leaves the other fields at their defaults. This is enough for the
// one-year case, where both ends are 2015 and no growth is told.
BuyingPower Span(long first_year, long last_year) {
  BuyingPower power;
  power.first_year = first_year;
  power.last_year = last_year;
  return power;
}

// Growths are fractions, so 0.482 stands for 48.2 %. Buying power is the ratio of the two growth
// factors, not their difference: 1.482 / 1.351 - 1 = 0.097, told as 9.7 % more, where subtracting
// would give 13.1 %.
BuyingPower Compared(double salary_growth, double price_growth) {
  BuyingPower power = Span(2010, 2024);
  power.salary_growth = salary_growth;
  power.price_growth = price_growth;
  power.buying_power_growth = (1 + salary_growth) / (1 + price_growth) - 1;
  return power;
}

// The price and buying power growths stay unset, as they cannot be known when a year lacks its
// CPI. The salary growth is set even so, and the expected sentence leaves it out.
BuyingPower WithoutCpi(long year) {
  BuyingPower power = Span(2010, 2024);
  power.salary_growth = 0.2;
  power.year_without_cpi = year;
  return power;
}

// Replaces the computed growth, which is 0 for equal rises of 10 %, to test the rounding limit by
// itself. 0.00049 is 0.049 %, which rounds to 0.0 and reads as the same; 0.00051 is 0.051 %, which
// rounds to 0.1 and counts as a gain.
BuyingPower WithBuyingPower(double growth) {
  BuyingPower power = Compared(0.1, 0.1);
  power.buying_power_growth = growth;
  return power;
}

// An empty `line` means that no sentence may be given, which is expected when `power` is empty
// too. One year or a missing CPI still gives a sentence, in the neutral tone.
struct SentenceCase {
  const char* behaviour;
  std::optional<BuyingPower> power;
  std::optional<VerdictLine> line;
};

// clang-format off
const SentenceCase kSentenceCases[] = {
    {"more buying power", Compared(0.482, 0.351),
     VerdictLine{"From 2010 to 2024: salary +48.2 %, prices +35.1 %: 9.7 % more buying power than in 2010", VerdictTone::Grew}},
    {"less buying power", Compared(0.12, 0.351),
     VerdictLine{"From 2010 to 2024: salary +12.0 %, prices +35.1 %: 17.1 % less buying power than in 2010", VerdictTone::Fell}},
    {"the same buying power", Compared(0.351, 0.351),
     VerdictLine{"From 2010 to 2024: salary +35.1 %, prices +35.1 %: the same buying power as in 2010", VerdictTone::Neutral}},
    {"a small gain rounds to the same", WithBuyingPower(0.00049),
     VerdictLine{"From 2010 to 2024: salary +10.0 %, prices +10.0 %: the same buying power as in 2010", VerdictTone::Neutral}},
    {"a small loss rounds to the same", WithBuyingPower(-0.00049),
     VerdictLine{"From 2010 to 2024: salary +10.0 %, prices +10.0 %: the same buying power as in 2010", VerdictTone::Neutral}},
    {"a gain just large enough shows", WithBuyingPower(0.00051),
     VerdictLine{"From 2010 to 2024: salary +10.0 %, prices +10.0 %: 0.1 % more buying power than in 2010", VerdictTone::Grew}},
    {"falling pay and prices carry the hyphen-minus", Compared(-0.05, -0.01),
     VerdictLine{"From 2010 to 2024: salary -5.0 %, prices -1.0 %: 4.0 % less buying power than in 2010", VerdictTone::Fell}},
    {"a change rounding to zero shows as plus zero", Compared(-0.0004, 0.0),
     VerdictLine{"From 2010 to 2024: salary +0.0 %, prices +0.0 %: the same buying power as in 2010", VerdictTone::Neutral}},
    {"a last salary of 0", Compared(-1.0, 0.351),
     VerdictLine{"From 2010 to 2024: salary -100.0 %, prices +35.1 %: 100.0 % less buying power than in 2010", VerdictTone::Fell}},
    {"a year without CPI", WithoutCpi(2017),
     VerdictLine{"From 2010 to 2024: no CPI for 2017 in Inflation_CPI.xls, so the price change is unknown", VerdictTone::Neutral}},
    {"one year", Span(2015, 2015), VerdictLine{"Only 2015: nothing to compare", VerdictTone::Neutral}},
    {"no verdict", std::nullopt, std::nullopt},
};
// clang-format on

class VerdictTextTest : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(VerdictTextTest, SaysWhetherThePayKeptUpWithPrices) {
  const SentenceCase& tested = GetParam();
  const std::optional<VerdictLine> line = VerdictLineFor(tested.power, "Inflation_CPI.xls");
  // Stops the test when one side has a line and the other has none, as the checks below
  // dereference both.
  ASSERT_EQ(line.has_value(), tested.line.has_value()) << tested.behaviour;
  // Reached with no line when none was expected, so the case has already passed.
  if (!line) return;
  EXPECT_EQ(line->text, tested.line->text) << tested.behaviour;
  EXPECT_EQ(line->tone, tested.line->tone) << tested.behaviour << ": the line's colour";
}

INSTANTIATE_TEST_SUITE_P(Sentences, VerdictTextTest, ::testing::ValuesIn(kSentenceCases), testing::NamedByBehaviour());

// The workbook's name goes into the sentence unchanged, with its folder and its space.
TEST(VerdictText, NamesTheCpiWorkbookAsGiven) {
  const std::optional<VerdictLine> line = VerdictLineFor(WithoutCpi(2011), "data/My CPI.xls");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->text, "From 2010 to 2024: no CPI for 2011 in data/My CPI.xls, so the price change is unknown");
}

// A history paid `salary` in each of `years`, every year of 2010-2024 with a CPI of 2 %.
HistoryResult Paid(std::initializer_list<std::pair<long, double>> years, std::vector<long> several_rows = {}) {
  HistoryResult result;
  // The year is stored twice, as the map's key and as a cell of the row, and the two must agree. A
  // year listed twice would keep its first salary, since emplace does not overwrite.
  for (const auto& [year, salary] : years) {
    YearRecord record;
    record.row[kSalaryPaid] = CellValue(salary);
    record.row[kYear] = CellValue(static_cast<double>(year));
    result.history.emplace(year, record);
  }
  // The CPI table covers the whole span whichever years are paid, so a year without a row is a gap
  // in the history and not a missing CPI.
  for (long year = 2010; year <= 2024; ++year) result.cpi_table.emplace(year, 2.0);
  result.years_with_several_rows = std::move(several_rows);
  return result;
}

// The line is not optional here, unlike in SentenceCase: mixed rows also give a sentence, one that
// says there is no verdict.
struct HistoryCase {
  const char* behaviour;
  HistoryResult result;
  VerdictLine line;
};

// clang-format off
const HistoryCase kHistoryCases[] = {
    {"every year present: the verdict alone", Paid({{2015, 50000}, {2016, 52000}, {2017, 54000}}),
     VerdictLine{"From 2015 to 2017: salary +8.0 %, prices +4.0 %: 3.8 % more buying power than in 2015", VerdictTone::Grew}},
    {"a gap of years is told after the verdict", Paid({{2015, 50000}, {2019, 50000}}),
     VerdictLine{"From 2015 to 2019: salary +0.0 %, prices +8.2 %: 7.6 % less buying power than in 2015 (no rows for 2016–2018)", VerdictTone::Fell}},
    {"a gap of one year and a longer one", Paid({{2010, 50000}, {2012, 50000}, {2016, 60000}}),
     VerdictLine{"From 2010 to 2016: salary +20.0 %, prices +12.6 %: 6.6 % more buying power than in 2010 (no rows for 2011, 2013–2015)", VerdictTone::Grew}},
    {"years before the first pay are no gap", Paid({{2010, 0}, {2014, 50000}, {2015, 51000}}),
     VerdictLine{"From 2014 to 2015: salary +2.0 %, prices +2.0 %: the same buying power as in 2014", VerdictTone::Neutral}},
    {"rows of one name mixed: no verdict", Paid({{2014, 50000}, {2015, 90000}, {2016, 52000}, {2017, 91000}, {2018, 53000}}, {2015, 2016, 2018}),
     VerdictLine{"Rows of more than one person may be mixed (several rows for 2015–2018): no verdict", VerdictTone::Neutral}},
    {"one year mixed", Paid({{2014, 50000}, {2015, 90000}}, {2015}),
     VerdictLine{"Rows of more than one person may be mixed (several rows for 2015): no verdict", VerdictTone::Neutral}},
};
// clang-format on

class VerdictForHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

// Prices compound over the years after the first. From 2015 to 2017 that is 1.02 × 1.02 = 1.0404,
// told as +4.0 %, and 1.08 / 1.0404 gives 3.8 % more buying power. A first year paid 0 does not
// start the span: with 0 in 2010 and pay from 2014, the comparison begins in 2014 and 2011–2013
// are not told as a gap. Several rows for 2015, 2016 and 2018 are told as the one range 2015–2018.
TEST_P(VerdictForHistoryTest, TellsGapsAndGivesNoVerdictOverMixedRows) {
  const HistoryCase& tested = GetParam();
  const std::optional<VerdictLine> line = VerdictLineForHistory(tested.result, "Inflation_CPI.xls");
  // Each case expects a line, so an empty result ends the test before it is dereferenced.
  ASSERT_TRUE(line.has_value()) << tested.behaviour;
  EXPECT_EQ(line->text, tested.line.text) << tested.behaviour;
  EXPECT_EQ(line->tone, tested.line.tone) << tested.behaviour << ": the line's colour";
}

INSTANTIATE_TEST_SUITE_P(Histories, VerdictForHistoryTest, ::testing::ValuesIn(kHistoryCases),
                         testing::NamedByBehaviour());

// Fixes the person, job, years and own growth of 0.31, which the sentences show as +31.0 %, so
// that the cases differ only in the others' growths. These are fractions too.
Peers PeersWith(std::vector<double> growths) {
  return Peers{"MARGOT QUILLFEATHER", "Quillmarsh Water Board", "Senior Policy Analyst", 2014, 2024, 0.31,
               std::move(growths)};
}

// Two kinds of absence are kept apart: no `peers` at all gives no line, while peers with an empty
// list of growths give the "Fewer than 3" line.
struct PeersCase {
  const char* behaviour;
  std::optional<Peers> peers;
  std::optional<std::string> line;
};

// Shared by the cases with two, one and no peers, so the sentence must not depend on how many
// there are. It has to be defined before kPeersCases, which copies it while the file's globals are
// initialized in order of definition.
const std::string kFewer = "Fewer than 3 others as Senior Policy Analyst at Quillmarsh Water Board over 2014 to 2024";

// clang-format off
const PeersCase kPeersCases[] = {
    {"three peers: the middle one", PeersWith({0.1, 0.285, 0.4}),
     "Others as Senior Policy Analyst at Quillmarsh Water Board, 2014 to 2024: median +28.5 % (3 people), "
     "against +31.0 % for MARGOT QUILLFEATHER"},
    {"an even count: the mean of the middle two", PeersWith({-0.3, -0.1, -0.05, 0.5}),
     "Others as Senior Policy Analyst at Quillmarsh Water Board, 2014 to 2024: median -7.5 % (4 people), "
     "against +31.0 % for MARGOT QUILLFEATHER"},
    {"a median rounding to zero shows as plus zero", PeersWith({-0.0004, -0.0004, 0.2}),
     "Others as Senior Policy Analyst at Quillmarsh Water Board, 2014 to 2024: median +0.0 % (3 people), "
     "against +31.0 % for MARGOT QUILLFEATHER"},
    {"two peers are fewer than 3", PeersWith({0.1, 0.2}), kFewer},
    {"one peer is fewer than 3", PeersWith({0.1}), kFewer},
    {"no peers are fewer than 3", PeersWith({}), kFewer},
    {"no verdict to set them beside", std::nullopt, std::nullopt},
};
// clang-format on

class PeersTextTest : public ::testing::TestWithParam<PeersCase> {};

// Three growths give the middle one, 0.285. Four give the mean of the middle two: (-0.1 - 0.05) /
// 2 = -0.075, told as -7.5 %.
TEST_P(PeersTextTest, SaysHowTheOthersInTheJobFared) {
  const PeersCase& tested = GetParam();
  // Compares the optionals themselves, so a missing line and an empty text count as different.
  EXPECT_EQ(PeersLineFor(tested.peers), tested.line) << tested.behaviour;
}

INSTANTIATE_TEST_SUITE_P(PeersLines, PeersTextTest, ::testing::ValuesIn(kPeersCases), testing::NamedByBehaviour());

}  // namespace
}  // namespace parvane
