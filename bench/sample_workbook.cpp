// SPDX-License-Identifier: MIT
#include "bench/sample_workbook.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "workbook/cell_value.h"
#include "workbook/xls/xls_writer.h"

namespace parvane::bench {
namespace {

// About this many people, each paid over a run of years, give the full sheet of rows.
constexpr std::size_t kPeople = 100000;
constexpr int kFirstYear = 2000;
// Both ends count, so a person's years run through 25 values before they start again.
constexpr int kLastYear = 2024;
constexpr std::size_t kColumns = 7;
// Bumped whenever the generated content changes, so a stale cache is not measured.
constexpr std::string_view kDataVersion = "v2";

// Both writers place the cells of a row in this order, A to G, so a change here needs the same
// change in each of them, and in kColumns.
constexpr std::array<std::string_view, 7> kHeader = {"employer",    "surname",          "given_name", "position",
                                                     "salary_paid", "taxable_benefits", "year"};
constexpr std::array<std::string_view, 24> kSyllables = {"KA",  "LO",  "MI",  "RA",  "TEN", "BRO", "VAL", "DOR",
                                                         "SEN", "MAR", "LI",  "NO",  "PER", "GAN", "TOV", "ZEL",
                                                         "HU",  "QUI", "STA", "BEL", "ON",  "AR",  "EK",  "WIN"};
constexpr std::array<std::string_view, 12> kEmployerKinds = {
    "Ministry of ", "University of ", "Hospital of ", "City of ",  "College of ", "Board of ",
    "Agency of ",   "Library of ",    "Police of ",   "Court of ", "Museum of ",  "Water Authority of "};
// Positions as real lists spell them: a rank, a field and a role, 4 x 5 x 16 = 320 in all.
constexpr std::array<std::string_view, 4> kRanks = {"", "Senior ", "Assistant ", "Principal "};
constexpr std::array<std::string_view, 5> kFields = {"", "Policy ", "Finance ", "Research ", "Records "};
constexpr std::array<std::string_view, 16> kRoles = {
    "Analyst", "Officer",   "Director",  "Manager",         "Advisor",    "Nurse",   "Inspector", "Engineer",
    "Clerk",   "Registrar", "Librarian", "Deputy Minister", "Technician", "Counsel", "Curator",   "Coordinator"};
// A few dozen employers, each with its own few dozen of those positions, as a public list of one
// region has them: people share a job with a few dozen others, so a person has peers.
constexpr std::size_t kEmployers = 40;
// Must not exceed the 320 positions that exist, or the shuffle in MakeJobs runs out of choices.
// Together with kEmployers it gives 2400 job numbers, which have to fit in 16 bits.
constexpr std::size_t kPositionsPerEmployer = 60;
// People mostly keep their job: about one in twelve moves in a year, three in four of those to
// another position of the same employer.
constexpr std::size_t kMoveOneIn = 12;
constexpr std::size_t kMoveWithinOneIn = 4;

// Real name lengths: given names of two to four syllables and surnames of three to five, about
// one syllable in twelve with an accented capital, kept to full names of 15 to 30 bytes. Given
// names repeat far more than surnames, as in a real staff list.
constexpr std::array<std::string_view, 36> kNameSyllables = {
    "KA",  "LO",  "MI",  "RA",  "TEN", "BRO", "VAL", "DOR", "SEN", "MAR", "LI",  "NO",
    "PER", "GAN", "TOV", "ZEL", "HU",  "QUI", "STA", "BEL", "ON",  "AR",  "EK",  "WIN",
    "ANN", "ETH", "IS",  "OR",  "CHA", "RIN", "DEL", "MON", "SU",  "TH",  "ELL", "VI"};
constexpr std::array<std::string_view, 8> kAccentedSyllables = {"LÉ", "MÜ", "ÇA", "NÖ", "ØR", "ÅS", "ÑA", "ŁU"};
constexpr std::size_t kGivenNames = 2000;
constexpr std::size_t kSurnames = 40000;
// Both limits count the space between the names, and an accented capital counts as two bytes.
constexpr std::size_t kShortestFullName = 15;
constexpr std::size_t kLongestFullName = 30;

// splitmix64: small, fast and the same everywhere, so the sample is the same on every machine.
struct Random {
  // The seed fixes the whole sequence, and each draw moves it on. Adding, dropping or reordering a
  // draw therefore changes everything generated after it, which calls for a new kDataVersion.
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero, since it is the divisor.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

std::string Word(Random& random, std::size_t syllables) {
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) word += kSyllables[random.below(kSyllables.size())];
  return word;
}

// Each syllable takes two draws, first whether it is accented and then which one, so a word of
// three syllables moves the generator on by six.
std::string NameWord(Random& random, std::size_t syllables) {
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) {
    word += random.below(12) == 0 ? kAccentedSyllables[random.below(kAccentedSyllables.size())]
                                  : kNameSyllables[random.below(kNameSyllables.size())];
  }
  return word;
}

// Draws words of `fewest` to `most` syllables, both included, and drops repeats until it has
// `count` of them. It has no other way out, so the syllables must allow at least that many
// different words.
std::vector<std::string> DistinctWords(Random& random, std::size_t count, std::size_t fewest, std::size_t most) {
  std::unordered_map<std::string, bool> seen;
  std::vector<std::string> words;
  while (words.size() < count) {
    std::string word = NameWord(random, fewest + random.below(most - fewest + 1));
    // The map keeps its own copy of the word as key, which leaves the original free to be moved
    // into the list.
    if (seen.try_emplace(word, true).second) words.push_back(std::move(word));
  }
  return words;
}

struct Person {
  std::string surname;
  std::string given_name;
  // The pay in kFirstYear, whichever year the person's own rows begin with; ForEachRow works out
  // the other years from it.
  double salary;
  double yearly_raise;  // of the first year's salary
  // Moves on while the rows are planned: it holds the year of the person's next row, and goes from
  // kLastYear back to kFirstYear.
  int first_year;
  std::uint16_t job;  // the job of the next row, as Jobs numbers them
};

// Every employer's positions: job j is position position_of[j] at employer j / kPositionsPerEmployer.
struct Jobs {
  std::vector<std::string> employers;
  std::vector<std::string> positions;
  // Job 125, for example, belongs to employer 125 / 60 = 2, and position_of[125] is the index of
  // its title in `positions`.
  std::vector<std::uint16_t> position_of;
};

// The pointers lead into data that ForEachRow holds for the length of its run, so a callback that
// wants to keep a text must copy it.
struct SampleRow {
  const Person* person;
  const std::string* employer;
  const std::string* position;
  int year;
  double salary;
  double benefits;
};

// Chooses the names only: jobs, pay, years and row order are the same for both, because ForEachRow
// makes the same draws from its own generator either way.
enum class Names { Syllables, RealLength };

// Distinct people with names drawn from the pools, each full name within the real range.
void GiveRealNames(std::vector<Person>& people) {
  // A generator of its own, so that replacing the names doesn't shift the draws ForEachRow makes
  // afterwards.
  Random random{19700101};
  const std::vector<std::string> given_names = DistinctWords(random, kGivenNames, 2, 4);
  const std::vector<std::string> surnames = DistinctWords(random, kSurnames, 3, 5);
  std::unordered_map<std::string, bool> seen;
  for (Person& p : people) {
    for (;;) {
      const std::string& given = given_names[random.below(given_names.size())];
      const std::string& surname = surnames[random.below(surnames.size())];
      const std::size_t length = given.size() + 1 + surname.size();
      // KALO MIRATEN has 4 + 1 + 7 = 12 bytes and is drawn again; KALO MIRATENBRO has 15 and is
      // kept. Both names are drawn anew, not just one.
      if (length < kShortestFullName || length > kLongestFullName) continue;
      // The space in the key keeps pairs apart that would otherwise join to the same text, such as
      // KA LOMI and KALO MI.
      if (!seen.try_emplace(given + " " + surname, true).second) continue;
      p.given_name = given;
      p.surname = surname;
      break;
    }
  }
}

// Takes its draws from the caller's generator, so calling it before or after the people are made
// gives different data.
Jobs MakeJobs(Random& random) {
  Jobs jobs;
  std::unordered_map<std::string, bool> seen;
  while (jobs.employers.size() < kEmployers) {
    std::string place = Word(random, 2 + random.below(2));
    // Only the first letter stays a capital, so KATEN becomes Katen. The syllables used here are
    // plain ASCII, which lets tolower work byte by byte.
    for (std::size_t i = 1; i < place.size(); ++i) place[i] = static_cast<char>(std::tolower(place[i]));
    std::string employer = std::string(kEmployerKinds[random.below(kEmployerKinds.size())]) + place;
    if (seen.try_emplace(employer, true).second) jobs.employers.push_back(std::move(employer));
  }
  // Rank varies slowest and role fastest: Senior Finance Director is at 1 * 80 + 2 * 16 + 2 = 114.
  for (std::string_view rank : kRanks)
    for (std::string_view field : kFields)
      for (std::string_view role : kRoles)
        jobs.positions.push_back(std::string(rank) + std::string(field) + std::string(role));
  // Carried from one employer to the next without a reset. Swaps keep it a permutation of all the
  // positions, so each employer still draws from the full set.
  std::vector<std::uint16_t> order(jobs.positions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
  for (std::size_t e = 0; e < kEmployers; ++e) {
    // A partial shuffle: the employer's positions are distinct.
    for (std::size_t i = 0; i < kPositionsPerEmployer; ++i) {
      // Slot i is filled from the slots not yet fixed for this employer: the first has 320 to
      // choose from, the sixtieth 261.
      std::swap(order[i], order[i + random.below(order.size() - i)]);
      jobs.position_of.push_back(order[i]);
    }
  }
  return jobs;
}

// Three times in four the new job is within the same employer's block: job 125 gives one of 120 to
// 179. Otherwise it is any of the 2400. Both draws can return the job the person already has.
std::uint16_t NextJob(Random& random, std::uint16_t job) {
  if (random.below(kMoveWithinOneIn) != 0) {
    const std::size_t employer = job / kPositionsPerEmployer;
    return static_cast<std::uint16_t>(employer * kPositionsPerEmployer + random.below(kPositionsPerEmployer));
  }
  return static_cast<std::uint16_t>(random.below(kEmployers * kPositionsPerEmployer));
}

// All rows are held at once to be shuffled, so a row is kept as small numbers instead of texts.
// The job is stored here because the person's own job has moved on by the time the row is handed
// out.
struct RowPlan {
  std::uint32_t person;
  std::uint16_t year;
  std::uint16_t job;
};

// Every data row, in the shuffled order the workbooks share.
void ForEachRow(Names names, const std::function<void(const SampleRow&)>& on_row) {
  Random random{20240601};
  const Jobs jobs = MakeJobs(random);
  std::vector<Person> people(kPeople);
  for (Person& p : people) {
    // Drawn even when GiveRealNames is going to replace them, so that the draws after them are the
    // same for both kinds of name.
    p.surname = Word(random, 2 + random.below(2));
    p.given_name = Word(random, 2);
    p.job = static_cast<std::uint16_t>(random.below(kEmployers * kPositionsPerEmployer));
    // Pay starts at 40000 to 159999, and the yearly raise is 0.5 to 3.5 percent in steps of a
    // tenth.
    p.salary = 40000 + static_cast<double>(random.below(120000));
    p.yearly_raise = 0.005 + static_cast<double>(random.below(31)) / 1000;
    p.first_year = kFirstYear + static_cast<int>(random.below(kLastYear - kFirstYear + 1));
  }
  if (names == Names::RealLength) GiveRealNames(people);
  std::vector<RowPlan> rows;
  rows.reserve(kSampleDataRows);
  // Goes round the people, one row each per round, until the sheet is full. Someone who starts in
  // 2023 gets 2023, 2024, 2000 and so on, so up to 25 rounds give a person no year twice.
  for (std::size_t i = 0; rows.size() < kSampleDataRows; i = (i + 1) % kPeople) {
    Person& p = people[i];
    const int year = p.first_year;
    rows.push_back(RowPlan{static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(year), p.job});
    // Comes after the row is stored, so a move shows from the person's next row on.
    if (random.below(kMoveOneIn) == 0) p.job = NextJob(random, p.job);
    p.first_year = year == kLastYear ? kFirstYear : year + 1;
  }
  // A full shuffle from the end, in which a row may also stay where it is. It needs at least one
  // row, since the size less one would wrap round at zero.
  for (std::size_t i = rows.size() - 1; i > 0; --i) std::swap(rows[i], rows[random.below(i + 1)]);
  for (const RowPlan& row : rows) {
    const Person& p = people[row.person];
    // The raise is linear, not compounded: 100000 at 2 percent is 120000 in 2010.
    const double raised = p.salary * (1 + p.yearly_raise * (row.year - kFirstYear));
    // Cut down to whole cents, not rounded: 1234.567 becomes 1234.56.
    const double salary = static_cast<double>(static_cast<std::int64_t>(raised * 100)) / 100;
    // Benefits are 3.7 percent of the salary. Multiplying by 3.7 gives them directly in cents, so
    // 100000 yields 370000 cents, or 3700.
    const double benefits = static_cast<double>(static_cast<std::int64_t>(salary * 3.7)) / 100;
    on_row(SampleRow{&p, &jobs.employers[row.job / kPositionsPerEmployer], &jobs.positions[jobs.position_of[row.job]],
                     row.year, salary, benefits});
  }
}

// Covers the case where an exception leaves the writer early. Its result is dropped there, which
// is why the normal path closes the workbook itself.
struct WorkbookClose {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

void WriteWithXlsxWriter(const std::filesystem::path& path, Names names) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;  // shared strings, as spreadsheet programs save them
  options.use_zip64 = LXW_TRUE;
  std::unique_ptr<lxw_workbook, WorkbookClose> book(workbook_new_opt(path.c_str(), &options));
  if (!book) throw std::runtime_error("libxlsxwriter cannot create " + path.string());
  lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Salaries");
  for (std::size_t c = 0; c < kColumns; ++c) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), std::string(kHeader[c]).c_str(), nullptr);
  }
  // Rows count from zero in this library and the header took row 0.
  lxw_row_t row = 1;
  ForEachRow(names, [&](const SampleRow& r) {
    worksheet_write_string(sheet, row, 0, r.employer->c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, r.person->surname.c_str(), nullptr);
    worksheet_write_string(sheet, row, 2, r.person->given_name.c_str(), nullptr);
    worksheet_write_string(sheet, row, 3, r.position->c_str(), nullptr);
    worksheet_write_number(sheet, row, 4, r.salary, nullptr);
    worksheet_write_number(sheet, row, 5, r.benefits, nullptr);
    worksheet_write_number(sheet, row, 6, r.year, nullptr);
    ++row;
  });
  // Ownership is given up before the call because workbook_close frees the workbook even when it
  // fails; a second close by the deleter would use freed memory. The file is put together here, so
  // write errors show up at this point.
  const lxw_error error = workbook_close(book.release());
  if (error != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(error));
}

// Good for columns 0 to 25 only; the sheet goes up to 6, which is G.
std::string ColumnLetter(std::size_t c) { return std::string(1, static_cast<char>('A' + c)); }

// More digits than a double needs, so most fractions come out long: 0.1 is written as
// 0.100000000000000005551. Trailing zeros are dropped, so a year stays 2024.
std::string Number21(double value) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.21g", value);
  return text.data();
}

// The text goes in without XML escaping, so it must not hold characters such as & or <. The header
// names, the only texts passed here, have none.
void AppendInlineCell(std::string& xml, const std::string& ref, std::string_view text) {
  xml += "      <c r=\"" + ref + "\" t=\"inlineStr\">\n        <is>\n          <t>";
  xml += text;
  xml += "</t>\n        </is>\n      </c>\n";
}

// Drops the archive without writing it when an exception leaves WritePretty before the close
// succeeded.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The content is not copied: libzip reads it when the archive is closed, so the string has to live
// until then.
void AddMember(zip_t* archive, const char* name, const std::string& content) {
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
    // The archive takes over the source only when adding succeeds; after a failure it is still
    // ours to free.
    if (source) zip_source_free(source);
    throw std::runtime_error(std::string("libzip cannot add ") + name);
  }
}

// The same rows, laid out as other spreadsheet programs save them; written part by part here.
void WritePretty(const std::filesystem::path& path) {
  const std::string main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Maps each text to its place in `strings`, which points at the map's own keys. Those keys stay
  // put when the map grows, so the pointers remain good.
  std::unordered_map<std::string, std::size_t> index;
  std::vector<const std::string*> strings;
  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main_ns +
                      "\" xmlns:r=\"" + rel_ns + "\">\n  <dimension ref=\"A1:G" + std::to_string(kSampleDataRows + 1) +
                      "\"/>\n  <sheetData>\n    <row r=\"1\">\n";
  for (std::size_t c = 0; c < kColumns; ++c) AppendInlineCell(sheet, ColumnLetter(c) + "1", kHeader[c]);
  sheet += "    </row>\n";
  std::size_t row = 2;
  ForEachRow(Names::Syllables, [&](const SampleRow& r) {
    const std::string number = std::to_string(row);
    sheet += "    <row r=\"" + number + "\">\n";
    const std::array<const std::string*, 4> texts = {r.employer, &r.person->surname, &r.person->given_name, r.position};
    for (std::size_t c = 0; c < texts.size(); ++c) {
      // A new text gets the next free number, a known one keeps its first: the cells store that
      // number, and it must equal the text's place in the shared strings part.
      const auto [at, added] = index.try_emplace(*texts[c], strings.size());
      if (added) strings.push_back(&at->first);
      sheet += "      <c r=\"" + ColumnLetter(c) + number + "\" t=\"s\">\n        <v>" + std::to_string(at->second) +
               "</v>\n      </c>\n";
    }
    const std::array<double, 3> numbers = {r.salary, r.benefits, static_cast<double>(r.year)};
    for (std::size_t c = 0; c < numbers.size(); ++c) {
      // The numbers follow the four texts, so they start at column E.
      sheet += "      <c r=\"" + ColumnLetter(c + 4) + number + "\">\n        <v>" + Number21(numbers[c]) +
               "</v>\n      </c>\n";
    }
    sheet += "    </row>\n";
    ++row;
  });
  sheet += "  </sheetData>\n</worksheet>\n";
  std::string shared = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main_ns +
                       "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">\n";
  // Written in the order of the numbers given out, since a cell finds its text by counting these
  // entries from zero.
  for (const std::string* s : strings) shared += "  <si>\n    <t>" + *s + "</t>\n  </si>\n";
  shared += "</sst>\n";
  const std::string content_types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
      "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
      "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
      "  <Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
      "  <Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n"
      "  <Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>\n</Types>\n";
  const std::string root_rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
      "  <Relationship Id=\"rId1\" Type=\"" +
      rel_ns + "/officeDocument\" Target=\"xl/workbook.xml\"/>\n</Relationships>\n";
  // The r:id here must match the Id of the worksheet entry in workbook_rels, which leads on to the
  // sheet's part.
  const std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" +
                               main_ns + "\" xmlns:r=\"" + rel_ns +
                               "\">\n  <sheets>\n    <sheet name=\"Salaries\" sheetId=\"1\" r:id=\"rId1\"/>\n"
                               "  </sheets>\n</workbook>\n";
  const std::string workbook_rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
      "  <Relationship Id=\"rId1\" Type=\"" +
      rel_ns +
      "/worksheet\" Target=\"worksheets/sheet1.xml\"/>\n"
      "  <Relationship Id=\"rId2\" Type=\"" +
      rel_ns +
      "/sharedStrings\" Target=\"sharedStrings.xml\"/>\n"
      "</Relationships>\n";

  int error = 0;
  // Truncating discards whatever a run that broke off left under the same name.
  std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) throw std::runtime_error("libzip cannot create " + path.string());
  AddMember(archive.get(), "[Content_Types].xml", content_types);
  AddMember(archive.get(), "_rels/.rels", root_rels);
  AddMember(archive.get(), "xl/workbook.xml", workbook);
  AddMember(archive.get(), "xl/_rels/workbook.xml.rels", workbook_rels);
  AddMember(archive.get(), "xl/sharedStrings.xml", shared);
  AddMember(archive.get(), "xl/worksheets/sheet1.xml", sheet);
  // The members are compressed and written during this call, so the strings above must still
  // exist. If it fails, the archive stays open and the deleter discards it.
  if (zip_close(archive.get()) != 0) throw std::runtime_error("libzip cannot write " + path.string());
  // A successful close has already freed the archive, so the deleter must not see it again.
  archive.release();
}

void WriteSyllableNames(const std::filesystem::path& path) { WriteWithXlsxWriter(path, Names::Syllables); }
void WriteRealNames(const std::filesystem::path& path) { WriteWithXlsxWriter(path, Names::RealLength); }

// Writes to a temporary name and renames, so an interrupted run leaves no half file in the cache.
std::filesystem::path Cached(const std::string& name, void (*write)(const std::filesystem::path&)) {
  const std::filesystem::path folder = PARVANE_BENCH_DATA_DIR;
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  // A file counts as up to date by its name alone, which is why the callers put kDataVersion into
  // it.
  if (std::filesystem::exists(path)) return path;
  std::cerr << "generating " << path << " (once; kept for later runs)\n";
  const std::filesystem::path partial = folder / (name + ".partial");
  // If this throws, the final name doesn't exist yet, and the next run generates the file again.
  write(partial);
  std::filesystem::rename(partial, path);
  return path;
}

}  // namespace

// Writes whichever workbooks are not cached yet, so the first call can take long. The order
// matters: the benchmark passes a workbook to its child processes by index, and RunWorkbook treats
// index 1 differently.
std::vector<SampleWorkbook> SampleWorkbooks() {
  const std::string version(kDataVersion);
  return {
      {"real-length names, libxlsxwriter", Cached("salaries-names-" + version + ".xlsx", WriteRealNames),
       "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"},
      {"libxlsxwriter, shared strings", Cached("salaries-" + version + ".xlsx", WriteSyllableNames),
       "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"},
      {"pretty-printed, 21 digits", Cached("salaries-pretty-" + version + ".xlsx", WritePretty),
       "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"},
  };
}

void WriteSampleCpi(const std::filesystem::path& file) {
  XlsWriter cpi;
  const std::size_t sheet = cpi.AddSheet("Sheet1");
  cpi.Write(sheet, 0, 0, CellValue("year"));
  cpi.Write(sheet, 0, 1, CellValue("CPI"));
  // Row 0 holds the headings, so 2000 lands in row 1 and 2024 in row 25.
  for (std::uint32_t year = 2000; year <= 2024; ++year) {
    cpi.Write(sheet, year - 1999, 0, CellValue(static_cast<double>(year)));
    // The values repeat every seven years between 1.0 and 4.0: 2000 % 7 is 5, which gives 3.5, and
    // 2002 gives 1.0.
    cpi.Write(sheet, year - 1999, 1, CellValue(1.0 + (year % 7) * 0.5));
  }
  cpi.Save(file);
}

}  // namespace parvane::bench
