// SPDX-License-Identifier: MIT
#include "bench/bench_cases.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "app/people_list_model.h"
#include "bench/search_window_driver.h"
#include "data/name_search.h"
#include "data/salary_history.h"
#include "report/report_workbook.h"
#include "workbook/xlsx/inflate_stream.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_read_ahead.h"
#include "workbook/xlsx/worksheet_scan.h"
#include "workbook/xlsx/xlsx_reader.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane::bench {
namespace {

// The name search the app runs: a row matches when each term occurs in the surname or given name.
constexpr std::array<std::string_view, 2> kSearchTerms = {"KA", "LI"};
constexpr std::size_t kSurnameColumn = 1;
constexpr std::size_t kGivenNameColumn = 2;
constexpr std::size_t kSalaryColumns = 7;
constexpr std::size_t kDiscardBytes = 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

Measure InflateOnly(const SampleWorkbook& sample) {
  const auto start = std::chrono::steady_clock::now();
  const ZipPackage package = ZipPackage::Open(sample.path);
  std::vector<char> sink(kDiscardBytes);
  Measure measure;
  for (const std::string& name : {sample.sheet_member, sample.shared_strings_member}) {
    const auto member = package.find(name);
    if (!member) throw std::runtime_error("no member " + name);
    InflateStream stream(package, *member, ~std::uint64_t{0}, InflateStream::Mode::InCaller);
    while (const std::size_t n = stream.read(sink.data(), sink.size())) measure.bytes += n;
  }
  measure.seconds = Seconds(start);
  return measure;
}

// A member unpacked whole into memory, outside any timing.
std::string Unpacked(const ZipPackage& package, const std::string& name) {
  const auto member = package.find(name);
  if (!member) throw std::runtime_error("no member " + name);
  InflateStream stream(package, *member, ~std::uint64_t{0}, InflateStream::Mode::InCaller);
  std::string bytes(member->size, '\0');
  std::size_t at = 0;
  while (const std::size_t n = stream.read(bytes.data() + at, bytes.size() - at)) at += n;
  bytes.resize(at);
  return bytes;
}

// The parse alone, per byte of sheet XML: the rows of the sheet already unpacked read where they
// lie, the way each worker reads its blocks ahead, by one thread in blocks of the scan's size
// (the rows of all but the last block's end are read; the figure is the parse, not the scan's
// result).
Measure ParseOnly(const SampleWorkbook& sample) {
  const ZipPackage package = ZipPackage::Open(sample.path);
  std::string sheet = Unpacked(package, sample.sheet_member);
  const SharedStrings strings =
      ReadSharedStrings(Unpacked(package, sample.shared_strings_member), sample.path, sample.shared_strings_member);
  const ScanThreads shape = ScanThreadsFor(1);
  detail::RowBuilder builder(strings, DateSystem::From1900, kSalaryColumns, sample.path, sample.sheet_member);
  detail::Block block;
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < sheet.size(); at += shape.block_bytes) {
    block.start = at;
    block.own = std::min(shape.block_bytes, sheet.size() - at);
    block.size = std::min(shape.block_bytes + shape.overlap_bytes, sheet.size() - at);
    block.lent.data = sheet.data() + at;
    block.clear_rows();
    detail::ReadBlockAhead(block, builder);
    measure.rows += block.rows.size();
  }
  measure.seconds = Seconds(start);
  measure.bytes = sheet.size();
  return measure;
}

bool Contains(const CellView& cell, std::string_view term) {
  return !cell.is_number && cell.text.find(term) != std::string_view::npos;
}

Measure FullScan(const SampleWorkbook& sample) {
  Measure measure;
  {
    const ZipPackage package = ZipPackage::Open(sample.path);
    for (const std::string& name : {sample.sheet_member, sample.shared_strings_member})
      measure.bytes += package.find(name)->size;
  }
  const auto start = std::chrono::steady_clock::now();
  auto workbook = OpenXlsxWorkbook(sample.path);
  workbook->scan_sheet(0, kSalaryColumns, [&](const RowView& row) {
    ++measure.rows;
    const CellView surname = row.cell(kSurnameColumn);
    const CellView given = row.cell(kGivenNameColumn);
    bool all = true;
    for (std::string_view term : kSearchTerms) all = all && (Contains(surname, term) || Contains(given, term));
    if (all) ++measure.matches;
  });
  measure.seconds = Seconds(start);
  return measure;
}

// What a Return in the search window does: read, match, fill the list's model.
Measure Lookup(const SampleWorkbook& sample, const char* text) {
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  PeopleListModel list;
  list.SetEntries(FindPeople(sample.path, ParseSearchText(text)));
  measure.seconds = Seconds(start);
  measure.matches = static_cast<std::uint64_t>(list.rowCount());
  return measure;
}

Measure LookupTwoWords(const SampleWorkbook& sample) { return Lookup(sample, "ka li"); }
Measure LookupEveryone(const SampleWorkbook& sample) { return Lookup(sample, ""); }

// The person of the first data row, whose history a selection builds.
std::string FirstPerson(const SampleWorkbook& sample) {
  std::string full_name;
  OpenXlsxWorkbook(sample.path)->scan_sheet(0, kSalaryColumns, [&](const RowView& row) {
    if (row.index == 1)
      full_name = std::string(row.cell(kGivenNameColumn).text) + " " + std::string(row.cell(kSurnameColumn).text);
  });
  return full_name;
}

// What a selection does up to the chart: history with its trace, changes, report written and read back.
Measure Selection(const SampleWorkbook& sample) {
  const std::filesystem::path folder = sample.path.parent_path() / "selection";
  const std::filesystem::path cpi_file = folder / "Inflation_CPI.xls";
  std::filesystem::create_directories(folder);
  WriteSampleCpi(cpi_file);
  const std::string person = FirstPerson(sample);
  std::ofstream trace("/dev/null");

  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  HistoryResult result = ReadData(sample.path, cpi_file, person, trace);
  ComputeSalaryChanges(result);
  WriteReport(result.history, folder / "Output" / "data.xls");
  const Table report = ReadReport(folder / "Output" / "data.xls");
  measure.seconds = Seconds(start);
  measure.rows = report.row_count();
  measure.matches = result.history.size();
  return measure;
}

// The window cases' program folder, one per workbook so their reports do not meet.
FileLocations WindowFiles(const SampleWorkbook& sample) {
  return WindowFolder(sample.path, sample.path.parent_path() / ("window-" + sample.path.stem().string()));
}

// Return at the window: from the key event to the list filled and painted.
Measure WindowSearch(const SampleWorkbook& sample, const QString& text) {
  SearchWindowDriver window(WindowFiles(sample));
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  measure.matches = static_cast<std::uint64_t>(window.Search(text));
  measure.seconds = Seconds(start);
  return measure;
}

Measure WindowTwoWords(const SampleWorkbook& sample) { return WindowSearch(sample, "ka li"); }
Measure WindowEveryone(const SampleWorkbook& sample) { return WindowSearch(sample, ""); }

// A selection at the window: from the change of the current entry to the chart window painted.
Measure WindowSelection(const SampleWorkbook& sample) {
  SearchWindowDriver window(WindowFiles(sample));
  if (window.Search(QString::fromStdString(FirstPerson(sample))) == 0)
    throw std::runtime_error("first person not listed");
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  QWidget* chart = window.Select(0);
  measure.seconds = Seconds(start);
  if (!chart) throw std::runtime_error("the selection opened no chart window");
  measure.matches = 1;
  return measure;
}

// Cases measured on each sample workbook.
constexpr std::array<BenchCase, 9> kCases = {{
    {"inflate", "ISA-L streaming inflate of sheet + shared strings, output discarded (the limit)", InflateOnly, true},
    {"parse", "the sheet's rows read as a worker reads them ahead, one thread, the sheet already unpacked", ParseOnly,
     false},
    {"scan", "OpenXlsxWorkbook + scan_sheet(limit 7) with a two-term name test", FullScan, true},
    {"lookup", "Return with 'ka li': read, match, fill the list (matches = entries)", LookupTwoWords, false},
    {"lookup0", "Return with an empty entry: every distinct person listed", LookupEveryone, false},
    {"select", "a selection: history, trace, changes, report written and read back (matches = years)", Selection,
     false},
    {"w_lookup", "at the window: Return with 'ka li', from the key to the list painted", WindowTwoWords, true},
    {"w_look0", "at the window: Return with an empty entry, from the key to the list painted", WindowEveryone, true},
    {"w_select", "at the window: a selection, from the change to the chart window painted", WindowSelection, true},
}};

}  // namespace

std::span<const BenchCase> BenchCases() { return kCases; }

std::uint64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

}  // namespace parvane::bench
