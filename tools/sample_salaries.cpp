// SPDX-License-Identifier: MIT
#include "tools/sample_salaries.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include "tools/cpi_series.h"

namespace parvane {
namespace {

// Changing the seed reshuffles the whole sample and moves every generated person: the
// end-to-end test reads the rows' order from the file, but people checking the sample by eye
// would find it changed.
constexpr std::uint64_t kSeed = 20240917;
// The peer groups draw from a generator of their own, so adding them left the other generated
// people as they were.
constexpr std::uint64_t kPeerGroupSeed = 20250302;
// About ten rows a person: a few thousand rows, enough for the search to have to look, small
// enough that the workbook stays a few hundred kilobytes.
constexpr int kGeneratedPeople = 440;
constexpr int kFirstYear = 2010;
constexpr int kLastYear = 2024;

// None of these words is used by the hand-written people below, so a search for one of those
// finds that person alone.
constexpr std::array<std::string_view, 64> kSurnames{
    "ASHGROVE",      "BELLWEATHER",  "CINDERHOLT",   "DUNMARROW",    "EVERSCALE",   "FERNHALLOW",   "GLIMMERSTONE",
    "HAWTHORNDALE",  "INKPEN",       "JUNIPERLY",    "KESTRELL",     "LARKSPURNE",  "MOSSBURY",     "NETTLEFORD",
    "OAKENSHAW",     "PEBBLEWICK",   "QUARRYDEN",    "RUSHCOMBE",    "SALTONSTALL", "THISTLEWAITE", "UNDERHAY",
    "VALEMONT",      "WILLOWICK",    "YARROWBY",     "ZEPHYRINE",    "BRINDLECOMB", "CROWHURST",    "DAPPLEWOOD",
    "EMBERLEY",      "FOXWORTHY",    "GORSEBRIDGE",  "HEATHERSIDE",  "IVYMEAD",     "JASPERTON",    "KINGSMARSH",
    "LOWFIELD",      "MARROWFEN",    "NIGHTINGDALE", "ORCHARDSON",   "PRIMROSETT",  "REEDMOOR",     "SEDGEWICK",
    "TANSYBROOK",    "UMBERFIELD",   "VESPERTON",    "WRENFORD",     "AÇIKGÖZ",     "ÅSTRÖMBERG",   "BÉRANGER",
    "DVOŘÁKOVÁ",     "ÇELIKBAŞ",     "LÉVESQUE",     "MØLLERUP",     "PEÑALOZA",    "SZÉKELYHÍD",   "ØSTERGAARD",
    "VAN DER BRINK", "DE LA FUENTE", "HARTLEY-MOSS", "ST CLAIRMONT", "OGILVANE",    "MACFARQUHAR",  "TREGOWAN",
    "WINTERBOURNE",
};

constexpr std::array<std::string_view, 48> kGivenNames{
    "AUGUSTINE", "BARNABY",   "CORDELIA",   "DESMOND",   "EUPHEMIA", "FLORIAN",    "GWENDOLYN", "HORATIO",
    "IMOGEN",    "JASPER",    "KATRINA",    "LEOPOLD",   "MATILDA",  "NATHANIEL",  "OCTAVIA",   "PERCIVAL",
    "ROSALIND",  "SEBASTIAN", "THEODORA",   "ULYSSES",   "VIVIENNE", "WILHELMINA", "XAVIER",    "YVETTE",
    "ZACHARIAH", "BEATRIX",   "CASPIAN",    "DELPHINE",  "EZEKIEL",  "FENELLA",    "GIDEON",    "HENRIETTA",
    "ÉLOÏSE",    "JOSÉ",      "ZOË",        "BJÖRN",     "FRANÇOIS", "SØREN",      "MAËLYS",    "ŁUKASZ",
    "INÊS",      "ANNA LENA", "MARY ELLEN", "JEAN-PAUL", "RÓISÍN",   "TOMÁŠ",      "AGNIESZKA", "DUNCAN",
};

constexpr std::array<std::string_view, 10> kEmployers{
    "Ministry of Coastal Affairs",      "Ministry of Tidewater Transport", "Quillmarsh Health Authority",
    "Office of the Fen Auditor",        "Marshland Water Agency",          "Quillmarsh Public Library Board",
    "Department of Reedland Education", "Heronmoor District Council",      "Agency for Lantern Roads",
    "Saltbarrow Port Commission",
};

// clang-format off
constexpr std::array<std::string_view, 16> kPositions{
    "Policy Analyst", "Senior Policy Analyst", "Registered Nurse",      "Civil Engineer",
    "Librarian",      "Director of Operations", "Building Inspector",   "Program Manager",
    "Teacher",        "Auditor",                "Harbour Master",       "Data Scientist",
    "Legal Counsel",  "Communications Officer", "Deputy Minister",      "Hydrologist",
};
// clang-format on

// The jobs of three hand-written people in their last year, each shared with this many generated
// people over the verdict's span and with no other generated person in any year, so each of the
// three has exactly that many peers (tools/README.md).
struct PeerGroup {
  std::string_view employer;
  std::string_view position;
  int first_year;
  int last_year;
  int peers;
};
constexpr std::array<PeerGroup, 3> kPeerGroups{{
    {"Ministry of Coastal Affairs", "Senior Policy Analyst", 2014, kLastYear, 12},
    {"Quillmarsh Public Library Board", "Librarian", kFirstYear, kLastYear, 2},
    {"Marshland Water Agency", "Program Manager", 2016, kLastYear, 5},
}};

bool IsPeerGroupJob(std::string_view employer, std::string_view position) {
  for (const PeerGroup& group : kPeerGroups)
    if (group.employer == employer && group.position == position) return true;
  return false;
}

// How a generated person's pay moves against the sample CPI.
enum class Course { Outgrows, FallsBehind, Wanders };

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  // std::mt19937_64's output is fixed by the C++ standard; its distributions are not, so the
  // mapping to ranges is done here to keep the sample the same on every standard library.
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }
  int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::size_t>(high - low + 1))); }
  double Real(double low, double high) {
    constexpr double kUnit = 1.0 / static_cast<double>(std::uint64_t{1} << 53);
    return low + (high - low) * static_cast<double>(engine_() >> 11) * kUnit;
  }

 private:
  std::mt19937_64 engine_;
};

double Cents(double dollars) { return std::round(dollars * 100) / 100; }

SalaryRow Row(std::string_view employer, std::string_view surname, std::string_view given, std::string_view position,
              double salary, double benefits, int year) {
  return SalaryRow{
      std::string(employer), std::string(surname), std::string(given), std::string(position), salary, benefits, year};
}

// The hand-written people of tools/README.md. Their values are typed out rather than computed,
// so that a reader can check the report's arithmetic against them by hand.
void AddFixedPeople(std::vector<SalaryRow>& rows) {
  // Crosses the CPI line both ways: ahead of it in 2015-2016, 2019-2020 and 2023-2024, behind in
  // 2017-2018 and 2021-2022.
  struct Pay {
    int year;
    double salary;
    double benefits;
  };
  constexpr std::array<Pay, 11> kMargot{{
      {2014, 68000, 0},
      {2015, 70040, 250},
      {2016, 72141.2, 250},
      {2017, 72862.61, 310.75},
      {2018, 73591.24, 310.75},
      {2019, 76535, 1200.5},
      {2020, 78066, 1200.5},
      {2021, 79627.32, 980},
      {2022, 81619, 980},
      {2023, 86516.14, 1410.25},
      {2024, 89111.62, 1410.25},
  }};
  for (const Pay& pay : kMargot) {
    rows.push_back(Row("Ministry of Coastal Affairs", "QUILLFEATHER", "MARGOT", "Senior Policy Analyst", pay.salary,
                       pay.benefits, pay.year));
  }

  // A gap: employed 2012-2015, away 2016-2018, back 2019-2024.
  constexpr std::array<Pay, 10> kElodie{{
      {2012, 61250, 0},
      {2013, 62800, 0},
      {2014, 64100.4, 0},
      {2015, 65020, 120},
      {2019, 71400, 120},
      {2020, 72900.8, 120},
      {2021, 74300, 455.6},
      {2022, 77950, 455.6},
      {2023, 81000, 455.6},
      {2024, 83430, 600},
  }};
  for (const Pay& pay : kElodie) {
    rows.push_back(
        Row("Quillmarsh Health Authority", "NÚÑEZ", "ÉLODIE", "Registered Nurse", pay.salary, pay.benefits, pay.year));
  }

  // A year at salary 0 (unpaid leave in 2019): the change into and out of it must not break the
  // report.
  constexpr std::array<Pay, 7> kOswin{{
      {2016, 88000, 500},
      {2017, 89760, 500},
      {2018, 91555.2, 500},
      {2019, 0, 0},
      {2020, 92000, 500},
      {2021, 93840, 520},
      {2022, 95716.8, 520},
  }};
  for (const Pay& pay : kOswin) {
    rows.push_back(Row("Heronmoor District Council", "BRAMBLECOTE", "OSWIN", "Building Inspector", pay.salary,
                       pay.benefits, pay.year));
  }

  // Outgrows inflation: 5 % a year from 2010, behind the CPI only in 2022 (8.0).
  double salary = 54000;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    rows.push_back(Row("Agency for Lantern Roads", "ÖZTÜRK", "KEMAL", "Civil Engineer", Cents(salary), 0, year));
    salary *= 1.05;
  }

  // Falls behind inflation: the same pay from 2010 to 2024.
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    rows.push_back(Row("Quillmarsh Public Library Board", "ASHWICK", "PRUDENCE", "Librarian", 58300, 75.5, year));
  }

  // Two people of the same name at different employers, with overlapping years (2015-2018).
  salary = 66500;
  for (int year = 2011; year <= 2018; ++year) {
    rows.push_back(Row("Marshland Water Agency", "FENWRIGHT", "ALDOUS", "Hydrologist", Cents(salary), 0, year));
    salary *= 1.025;
  }
  salary = 97000;
  for (int year = 2015; year <= kLastYear; ++year) {
    rows.push_back(
        Row("Saltbarrow Port Commission", "FENWRIGHT", "ALDOUS", "Harbour Master", Cents(salary), 1500, year));
    salary *= 1.03;
  }
}

// A new position in the last year, so her peers are those of the new one: Policy Analyst
// 2016-2023, Program Manager in 2024.
void AddNewInPosition(std::vector<SalaryRow>& rows) {
  struct Pay {
    int year;
    double salary;
  };
  constexpr std::array<Pay, 9> kTamsin{{
      {2016, 58200},
      {2017, 59400},
      {2018, 60900},
      {2019, 62100},
      {2020, 63700},
      {2021, 65000},
      {2022, 66800},
      {2023, 68500},
      {2024, 76900},
  }};
  for (const Pay& pay : kTamsin) {
    const char* position = pay.year == kLastYear ? "Program Manager" : "Policy Analyst";
    rows.push_back(Row("Marshland Water Agency", "HOLLOWMEAD", "TAMSIN", position, pay.salary, 0, pay.year));
  }
}

double RaisePercent(Random& random, Course course, int year) {
  const double cpi = SampleCpi(year).value_or(2.0);
  switch (course) {
    case Course::Outgrows: return cpi + random.Real(0.5, 4.0);
    case Course::FallsBehind: return std::max(0.0, cpi - random.Real(0.5, 2.5));
    case Course::Wanders: break;
  }
  return random.Real(-1.0, 6.0);
}

using Names = std::set<std::pair<std::string_view, std::string_view>>;

// A surname and given name from the pools that no one generated before has.
std::pair<std::string_view, std::string_view> NewName(Random& random, Names& names) {
  std::string_view surname;
  std::string_view given;
  do {
    surname = kSurnames[random.Below(kSurnames.size())];
    given = kGivenNames[random.Below(kGivenNames.size())];
  } while (!names.emplace(surname, given).second);
  return {surname, given};
}

// Each group's people, in its job every year of its span, with raises of their own.
void AddPeerGroups(Random& random, Names& names, std::vector<SalaryRow>& rows) {
  for (const PeerGroup& group : kPeerGroups) {
    for (int peer = 0; peer < group.peers; ++peer) {
      const auto [surname, given] = NewName(random, names);
      double salary = random.Real(52000, 90000);
      const double raise = random.Real(0.5, 5.0);
      for (int year = group.first_year; year <= group.last_year; ++year) {
        rows.push_back(Row(group.employer, surname, given, group.position, Cents(salary), 0, year));
        salary *= 1 + raise / 100;
      }
    }
  }
}

Names AddGeneratedPeople(Random& random, std::vector<SalaryRow>& rows) {
  Names names;
  for (int person = 0; person < kGeneratedPeople; ++person) {
    const auto [surname, given] = NewName(random, names);
    const std::string_view employer = kEmployers[random.Below(kEmployers.size())];
    std::size_t position_index = random.Below(kPositions.size());
    // The next position, not a new draw: the generator's sequence stays as it was.
    if (IsPeerGroupJob(employer, kPositions[position_index])) position_index = (position_index + 1) % kPositions.size();
    const std::string_view position = kPositions[position_index];
    const Course course = static_cast<Course>(random.Below(3));
    const int start = random.Between(kFirstYear, kLastYear - 2);
    const int end = std::min(kLastYear, start + random.Between(2, 14));
    double salary = random.Real(42000, 165000);
    const double benefits = random.Below(3) == 0 ? 0 : random.Real(80, 3200);
    for (int year = start; year <= end; ++year) {
      rows.push_back(Row(employer, surname, given, position, Cents(salary), Cents(benefits), year));
      salary *= 1 + RaisePercent(random, course, year + 1) / 100;
    }
  }
  return names;
}

// Fisher-Yates with the tool's own generator: std::shuffle's order differs between libraries.
void Shuffle(Random& random, std::vector<SalaryRow>& rows) {
  for (std::size_t i = rows.size(); i > 1; --i) {
    std::swap(rows[i - 1], rows[random.Below(i)]);
  }
}

}  // namespace

std::vector<SalaryRow> SampleSalaryRows() {
  Random random(kSeed);
  std::vector<SalaryRow> rows;
  AddFixedPeople(rows);
  AddNewInPosition(rows);
  Names names = AddGeneratedPeople(random, rows);
  Random peer_group_random(kPeerGroupSeed);
  AddPeerGroups(peer_group_random, names, rows);
  Shuffle(random, rows);
  return rows;
}

}  // namespace parvane
