// SPDX-License-Identifier: MIT
// parvane_bench: measures the workbook layer on the sample salaries workbooks.
// Each case runs in a fresh child process (this program again, with --case), so its peak RSS
// is its own and not that of the generator or of an earlier case.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <qcustomplot.h>

#include "app/people_list_model.h"
#include "bench/sample_workbook.h"
#include "bench/search_window_driver.h"
#include "data/name_search.h"
#include "data/salary_history.h"
#include "report/figure_window.h"
#include "report/report_workbook.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/inflate_stream.h"
#include "workbook/xlsx/xlsx_reader.h"
#include "workbook/xlsx/zip_package.h"

extern char** environ;

namespace parvane::bench {
namespace {

// The name search the app runs: a row matches when each term occurs in the surname or given name.
constexpr std::array<std::string_view, 2> kSearchTerms = {"KA", "LI"};
constexpr std::size_t kSurnameColumn = 1;
constexpr std::size_t kGivenNameColumn = 2;
constexpr std::size_t kSalaryColumns = 7;
constexpr std::size_t kDiscardBytes = 1024 * 1024;
constexpr int kRepeats = 5;

struct Measure {
  double seconds = 0;
  std::uint64_t bytes = 0;  // inflated bytes the case went through
  std::uint64_t rows = 0;
  std::uint64_t matches = 0;
};

struct BenchCase {
  const char* name;
  const char* about;
  Measure (*run)(const SampleWorkbook&);
};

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

// Cases measured on each sample workbook; add new ones here.
constexpr std::array<BenchCase, 8> kCases = {{
    {"inflate", "ISA-L streaming inflate of sheet + shared strings, output discarded (the limit)", InflateOnly},
    {"scan", "OpenXlsxWorkbook + scan_sheet(limit 7) with a two-term name test", FullScan},
    {"lookup", "Return with 'ka li': read, match, fill the list (matches = entries)", LookupTwoWords},
    {"lookup0", "Return with an empty entry: every distinct person listed", LookupEveryone},
    {"select", "a selection: history, trace, changes, report written and read back (matches = years)", Selection},
    {"w_lookup", "at the window: Return with 'ka li', from the key to the list painted", WindowTwoWords},
    {"w_look0", "at the window: Return with an empty entry, from the key to the list painted", WindowEveryone},
    {"w_select", "at the window: a selection, from the change to the chart window painted", WindowSelection},
}};

std::uint64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

// In the child: run one case, print its figures on one line.
int RunCase(std::string_view name, std::size_t workbook_index) {
  const std::vector<SampleWorkbook> samples = SampleWorkbooks();
  // Every case has Qt up before its baseline, so the window cases' growth is their own work.
  const auto qt = OffscreenApplication();
  for (const BenchCase& c : kCases) {
    if (name != c.name) continue;
    const std::uint64_t before = ResidentKiB();
    const Measure m = c.run(samples.at(workbook_index));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << m.seconds << ' ' << m.bytes << ' ' << m.rows << ' ' << m.matches << ' ' << before << ' '
              << usage.ru_maxrss << '\n';
    return 0;
  }
  std::cerr << "no case " << name << '\n';
  return 2;
}

struct ChildResult {
  Measure measure;
  std::uint64_t rss_before_kib = 0;
  std::uint64_t rss_peak_kib = 0;
};

// Spawns this program with fixed arguments (no shell involved) and returns what it printed.
std::string RunSelf(const char* self, std::vector<std::string> arguments) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<char*> argv = {const_cast<char*>(self)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  std::string output;
  std::array<char, 256> chunk{};
  ssize_t n = 0;
  while ((n = read(pipe_ends[0], chunk.data(), chunk.size())) > 0)
    output.append(chunk.data(), static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("parvane_bench " + arguments.front() + " failed");
  return output;
}

ChildResult RunInChild(const char* self, const BenchCase& c, std::size_t workbook_index) {
  const std::string output = RunSelf(self, {"--case", c.name, std::to_string(workbook_index)});
  ChildResult result;
  std::istringstream line(output);
  line >> result.measure.seconds >> result.measure.bytes >> result.measure.rows >> result.measure.matches >>
      result.rss_before_kib >> result.rss_peak_kib;
  return result;
}

void PrintLine(const char* format, auto... values) {
  std::array<char, 512> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  std::cout << text.data() << '\n';
}

int RunAll(const char* self) {
  // Generating takes a few GB; done in a child, so no measured process inherits that peak RSS.
  RunSelf(self, {"--generate"});
  const std::vector<SampleWorkbook> samples = SampleWorkbooks();
  std::cout << "parvane_bench: " << kSampleDataRows << " data rows, " << sysconf(_SC_NPROCESSORS_ONLN)
            << " processors online\n";
  for (std::size_t w = 0; w < samples.size(); ++w) {
    const SampleWorkbook& sample = samples[w];
    const ZipPackage package = ZipPackage::Open(sample.path);
    const auto sheet = package.find(sample.sheet_member);
    const auto strings = package.find(sample.shared_strings_member);
    std::cout << "\n== " << sample.label << ": " << sample.path.filename().string() << " ("
              << std::filesystem::file_size(sample.path) / 1e6 << " MB)\n";
    PrintLine("   sheet %.1f MB inflated (%.1f MB deflated), shared strings %.2f MB inflated", sheet->size / 1e6,
              sheet->compressed_size / 1e6, strings->size / 1e6);
    std::map<std::string, ChildResult> results;
    for (const BenchCase& c : kCases) {
      // The fastest of a few runs: other work on the machine only ever adds time.
      ChildResult r = RunInChild(self, c, w);
      for (int repeat = 1; repeat < kRepeats; ++repeat) {
        const ChildResult again = RunInChild(self, c, w);
        if (again.measure.seconds < r.measure.seconds) r = again;
      }
      results[c.name] = r;
      const double mb = r.measure.bytes / 1e6;
      PrintLine("   %-8s %7.3f s  %7.1f MB/s  %10.0f rows/s  rows %llu  matches %llu", c.name, r.measure.seconds,
                mb / r.measure.seconds, r.measure.rows / r.measure.seconds,
                static_cast<unsigned long long>(r.measure.rows), static_cast<unsigned long long>(r.measure.matches));
      PrintLine("            peak RSS %.1f MB (%.1f MB at start, growth %.1f MB)   [%s]", r.rss_peak_kib / 1024.0,
                r.rss_before_kib / 1024.0, (r.rss_peak_kib - std::min(r.rss_peak_kib, r.rss_before_kib)) / 1024.0,
                c.about);
    }
    const double ratio = results["scan"].measure.seconds / results["inflate"].measure.seconds;
    const double budget_mb = strings->size / 1048576.0 + 100;
    const double growth_mb =
        (results["scan"].rss_peak_kib - std::min(results["scan"].rss_peak_kib, results["scan"].rss_before_kib)) /
        1024.0;
    PrintLine(
        "   ratio scan/inflate %.2f (target <= 1.5, aim 1.2); scan RSS growth %.1f MB against a budget of %.1f MB",
        ratio, growth_mb, budget_mb);
    const double inflate = results["inflate"].measure.seconds;
    PrintLine(
        "   ratio lookup/inflate %.2f (target <= 1.5); lookup0/inflate %.2f (target <= 2); select/lookup %.2f (target "
        "<= 1.2)",
        results["lookup"].measure.seconds / inflate, results["lookup0"].measure.seconds / inflate,
        results["select"].measure.seconds / results["lookup"].measure.seconds);
    const auto growth = [&](const char* c) {
      return (results[c].rss_peak_kib - std::min(results[c].rss_peak_kib, results[c].rss_before_kib)) / 1024.0;
    };
    PrintLine(
        "   at the window: lookup/inflate %.2f (target <= 1.2, aim 1.1); lookup0/inflate %.2f (target <= 1.5); "
        "select/lookup %.2f (target <= 1.1)",
        results["w_lookup"].measure.seconds / inflate, results["w_look0"].measure.seconds / inflate,
        results["w_select"].measure.seconds / results["w_lookup"].measure.seconds);
    // The reader's own scan moves with the machine's load far more than inflating alone does; this
    // shows what the search adds to it.
    PrintLine("   at the window over the scan: lookup/scan %.2f, lookup0/scan %.2f",
              results["w_lookup"].measure.seconds / results["scan"].measure.seconds,
              results["w_look0"].measure.seconds / results["scan"].measure.seconds);
    PrintLine("   at the window: search RSS growth %.1f MB (two words), %.1f MB (empty), budget %.1f MB",
              growth("w_lookup"), growth("w_look0"), budget_mb);
  }
  std::cout << '\n' << RunSelf(self, {"--soak"});
  return 0;
}

// A long session on the staged sample workbooks: the selections go round the list, each chart
// window closed as the next opens; the resident size after the 50th and the 200th selection
// shows whether anything accumulates.
constexpr int kSoakSelections = 200;
constexpr int kSoakEarlyMark = 50;

int RunSoak() {
  const auto qt = OffscreenApplication();
  const std::filesystem::path staged = PARVANE_BENCH_STAGED_APP_DIR;
  const std::filesystem::path folder = std::filesystem::path(PARVANE_BENCH_DATA_DIR) / "soak";
  const FileLocations files = WindowFolder(staged / "Salaries.xlsx", folder);
  std::filesystem::copy_file(staged / "Inflation_CPI.xls", files.Inflation_CPI_File,
                             std::filesystem::copy_options::overwrite_existing);
  SearchWindowDriver window(files);
  const int listed = window.Search("");
  if (listed == 0) throw std::runtime_error("the staged sample lists nobody");
  QWidget* open_chart = nullptr;
  int plots_left = 0;
  std::uint64_t early_kib = 0;
  std::uint64_t late_kib = 0;
  for (int action = 1; action <= kSoakSelections; ++action) {
    QWidget* chart = window.Select((action * 7) % listed);
    if (!chart) throw std::runtime_error("selection " + std::to_string(action) + " opened no chart window");
    if (open_chart) {
      const QPointer<QCustomPlot> plot(qobject_cast<FigureWindow*>(open_chart)->plot());
      SearchWindowDriver::Close(open_chart);
      if (plot) ++plots_left;
    }
    open_chart = chart;
    if (action == kSoakEarlyMark) early_kib = ResidentKiB();
    if (action == kSoakSelections) late_kib = ResidentKiB();
  }
  PrintLine(
      "soak: %d selections over %d people, chart windows open at the end %d, closed windows whose plot "
      "outlived them %d",
      kSoakSelections, listed, static_cast<int>(QApplication::topLevelWidgets().size()) - 1, plots_left);
  PrintLine("soak: RSS %.1f MiB after selection %d, %.1f MiB after %d: growth %.2f MiB (target <= 10)",
            early_kib / 1024.0, kSoakEarlyMark, late_kib / 1024.0, kSoakSelections,
            (static_cast<double>(late_kib) - static_cast<double>(early_kib)) / 1024.0);
  return 0;
}

}  // namespace
}  // namespace parvane::bench

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string_view(argv[1]) == "--case") {
      return parvane::bench::RunCase(argv[2], static_cast<std::size_t>(std::stoul(argv[3])));
    }
    if (argc == 2 && std::string_view(argv[1]) == "--soak") return parvane::bench::RunSoak();
    if (argc == 2 && std::string_view(argv[1]) == "--generate")
      return parvane::bench::SampleWorkbooks().empty() ? 1 : 0;
    return parvane::bench::RunAll("/proc/self/exe");
  } catch (const parvane::FileError& e) {
    std::cerr << "parvane_bench: " << e.file().string() << ": " << e.place() << ": " << e.problem() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "parvane_bench: " << e.what() << '\n';
  }
  return 1;
}
