// SPDX-License-Identifier: MIT
// parvane_bench: measures the workbook layer on the sample salaries workbooks.
// Each case runs in a fresh child process (this program again, with --case), so its peak RSS
// is its own and not that of the generator or of an earlier case. The child limits itself to
// the processors it is given, as taskset would, so the program sees what a smaller machine has.
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "bench/bench_cases.h"
#include "bench/bench_soak.h"
#include "bench/sample_workbook.h"
#include "bench/search_window_driver.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/zip_package.h"

// Times reading, searching and selecting on sample salary workbooks and prints the results beside
// fixed targets. RunAll generates the samples in a child, then starts this program again for each
// repeat of a case; RunCase in that child prints six numbers on one line, which RunInChild reads
// back. The fastest run is kept per case, and ratios between cases are printed for each workbook.
// A final child runs RunSoak, which makes many selections in one process to watch its memory.
// Failures travel as exceptions to main, and a child's non-zero exit becomes an exception in the
// parent.
extern char** environ;

namespace parvane::bench {
namespace {

constexpr int kRepeats = 7;

// A set of processors a case runs on, written as taskset -c takes it ("11,12"), or "all".
struct Processors {
  std::string label;  // "2", "4", "all (15)"
  std::string list;
};

std::vector<int> AllowedProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> allowed;
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0) return allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) allowed.push_back(cpu);
  }
  return allowed;
}

// Two and four of the processors this program may use, the highest-numbered (on the build
// machine those are kept free of other work), then all of them.
std::vector<Processors> ProcessorCounts() {
  const std::vector<int> allowed = AllowedProcessors();
  std::vector<Processors> counts;
  for (const std::size_t n : {std::size_t{2}, std::size_t{4}}) {
    if (allowed.size() <= n) continue;
    std::string list;
    for (std::size_t i = allowed.size() - n; i < allowed.size(); ++i)
      list += (list.empty() ? "" : ",") + std::to_string(allowed[i]);
    counts.push_back(Processors{std::to_string(n), list});
  }
  counts.push_back(Processors{"all (" + std::to_string(allowed.size()) + ")", "all"});
  return counts;
}

// In the child: runs on the processors of `list` only.
void LimitTo(const std::string& list) {
  if (list == "all") return;
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // Items are processors or ranges of them ("11-14"), as taskset -c reads them; anything else is
  // refused rather than read in part (std::stoi takes "11-14" for 11: one processor, silently).
  const auto processor = [&list](const std::string& text) {
    std::size_t used = 0;
    int cpu = -1;
    try {
      cpu = std::stoi(text, &used);
    } catch (const std::logic_error&) {
      used = 0;
    }
    if (used != text.size() || cpu < 0 || cpu >= CPU_SETSIZE) throw std::runtime_error("no processor list: " + list);
    return cpu;
  };
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t dash = item.find('-');
    const int first = processor(item.substr(0, dash));
    const int last = dash == std::string::npos ? first : processor(item.substr(dash + 1));
    for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &mask);
  }
  if (sched_setaffinity(0, sizeof(mask), &mask) != 0) throw std::runtime_error("sched_setaffinity failed");
}

// In the child: run one case, print its figures on one line.
int RunCase(std::string_view name, std::size_t workbook_index, const std::string& processors) {
  LimitTo(processors);
  const std::vector<SampleWorkbook> samples = SampleWorkbooks();
  // Every case has Qt up before its baseline, so the window cases' growth is their own work.
  const auto qt = OffscreenApplication();
  for (const BenchCase& c : BenchCases()) {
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

// The runs of one case: the fastest (other work on the machine only ever adds time) and the
// median, which the targets are set for.
struct Runs {
  ChildResult fastest;
  double median_seconds = 0;
  double growth_mb() const {
    return (fastest.rss_peak_kib - std::min(fastest.rss_peak_kib, fastest.rss_before_kib)) / 1024.0;
  }
};

// Spawns this program with fixed arguments (no shell involved) and returns what it printed.
std::string RunSelf(const char* self, std::vector<std::string> arguments) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end; its standard error stays shared with
  // the parent, so its messages appear directly.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  // The spawn call takes non-const pointers, so arguments is held by value; argv points into those
  // strings, so the vector must not change before the spawn.
  std::vector<char*> argv = {const_cast<char*>(self)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the output.
  close(pipe_ends[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  std::string output;
  std::array<char, 256> chunk{};
  ssize_t n = 0;
  // Reads to the end before waiting: a child blocked on a full pipe never exits, so waiting first
  // could hang both.
  while ((n = read(pipe_ends[0], chunk.data(), chunk.size())) > 0)
    output.append(chunk.data(), static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal and a non-zero exit code both count as failure, and the partial output is dropped.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("parvane_bench " + arguments.front() + " failed");
  return output;
}

ChildResult RunInChild(const char* self, const BenchCase& c, std::size_t workbook_index, const Processors& on) {
  const std::string output = RunSelf(self, {"--case", c.name, std::to_string(workbook_index), on.list});
  ChildResult result;
  std::istringstream line(output);
  line >> result.measure.seconds >> result.measure.bytes >> result.measure.rows >> result.measure.matches >>
      result.rss_before_kib >> result.rss_peak_kib;
  return result;
}

// The runs of several cases, taken in turns (each case once, then each again): a ratio of two of
// them compares runs made under the same load, where a case's runs taken together would each
// meet another minute of the machine's own swings.
std::map<std::string, Runs> RunInTurns(const char* self, const std::vector<const BenchCase*>& cases,
                                       std::size_t workbook_index, const Processors& on) {
  std::map<std::string, Runs> runs;
  std::map<std::string, std::vector<double>> seconds;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    for (const BenchCase* c : cases) {
      const ChildResult r = RunInChild(self, *c, workbook_index, on);
      std::vector<double>& taken = seconds[c->name];
      Runs& of_case = runs[c->name];
      if (taken.empty() || r.measure.seconds < of_case.fastest.measure.seconds) of_case.fastest = r;
      taken.push_back(r.measure.seconds);
    }
  }
  for (auto& [name, taken] : seconds) {
    std::sort(taken.begin(), taken.end());
    runs[name].median_seconds = taken[taken.size() / 2];
  }
  return runs;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void PrintRuns(const BenchCase& c, const Runs& r) {
  const Measure& m = r.fastest.measure;
  PrintLine("   %-8s %7.3f s (median %7.3f s)  %7.1f MB/s  rows %llu  matches %llu", c.name, m.seconds,
            r.median_seconds, m.bytes / 1e6 / m.seconds, static_cast<unsigned long long>(m.rows),
            static_cast<unsigned long long>(m.matches));
  PrintLine("            peak RSS %.1f MB (%.1f MB at start, growth %.1f MB)   [%s]", r.fastest.rss_peak_kib / 1024.0,
            r.fastest.rss_before_kib / 1024.0, r.growth_mb(), c.about);
}

// The ratios the targets are set for, of medians, each against the limit of the same count.
void PrintRatios(std::map<std::string, Runs>& results, double strings_mb) {
  const double inflate = results["inflate"].median_seconds;
  const double w_lookup = results["w_lookup"].median_seconds;
  PrintLine(
      "   medians: at the window lookup/inflate %.2f, lookup0/inflate %.2f, select/lookup %.2f; scan/inflate %.2f",
      w_lookup / inflate, results["w_look0"].median_seconds / inflate, results["w_select"].median_seconds / w_lookup,
      results["scan"].median_seconds / inflate);
  PrintLine("   fastest: at the window lookup/inflate %.2f, lookup0/inflate %.2f, select/lookup %.2f",
            results["w_lookup"].fastest.measure.seconds / results["inflate"].fastest.measure.seconds,
            results["w_look0"].fastest.measure.seconds / results["inflate"].fastest.measure.seconds,
            results["w_select"].fastest.measure.seconds / results["w_lookup"].fastest.measure.seconds);
  PrintLine("   at the window: search RSS growth %.1f MB (two words), %.1f MB (empty); shared strings %.1f MB",
            results["w_lookup"].growth_mb(), results["w_look0"].growth_mb(), strings_mb);
}

void RunWorkbook(const char* self, std::size_t w, const SampleWorkbook& sample, const std::vector<Processors>& counts) {
  const ZipPackage package = ZipPackage::Open(sample.path);
  const auto sheet = package.find(sample.sheet_member);
  const auto strings = package.find(sample.shared_strings_member);
  std::cout << "\n== " << sample.label << ": " << sample.path.filename().string() << " ("
            << std::filesystem::file_size(sample.path) / 1e6 << " MB)\n";
  PrintLine("   sheet %.1f MB inflated (%.1f MB deflated), shared strings %.2f MB inflated", sheet->size / 1e6,
            sheet->compressed_size / 1e6, strings->size / 1e6);
  // The pretty copy is made from the syllable workbook; the smaller counts run on the other two.
  const bool each_count = w != 1;
  for (const Processors& on : counts) {
    const bool all = on.list == "all";
    if (!all && !each_count) continue;
    std::cout << "  -- " << on.label << " processors" << (all ? "" : " (" + on.list + ")") << ", load average "
              << LoadAverage() << '\n';
    std::vector<const BenchCase*> cases;
    for (const BenchCase& c : BenchCases()) {
      if (all || c.at_each_count) cases.push_back(&c);
    }
    std::map<std::string, Runs> results = RunInTurns(self, cases, w, on);
    for (const BenchCase* c : cases) PrintRuns(*c, results[c->name]);
    if (all) {
      const double inflate = results["inflate"].median_seconds;
      PrintLine("   medians: lookup/inflate %.2f, lookup0/inflate %.2f, select/lookup %.2f",
                results["lookup"].median_seconds / inflate, results["lookup0"].median_seconds / inflate,
                results["select"].median_seconds / results["lookup"].median_seconds);
    }
    PrintRatios(results, strings->size / 1048576.0);
  }
}

int RunAll(const char* self) {
  // Generating takes a few GB; done in a child, so no measured process inherits that peak RSS.
  RunSelf(self, {"--generate"});
  const std::vector<SampleWorkbook> samples = SampleWorkbooks();
  const std::vector<Processors> counts = ProcessorCounts();
  std::cout << "parvane_bench: " << kSampleDataRows << " data rows, " << sysconf(_SC_NPROCESSORS_ONLN)
            << " processors online, load average " << LoadAverage() << '\n';
  for (std::size_t w = 0; w < samples.size(); ++w) RunWorkbook(self, w, samples[w], counts);
  std::cout << "\nload average " << LoadAverage() << '\n';
  std::cout << '\n' << RunSelf(self, {"--soak"}) << RunSelf(self, {"--open-charts"});
  return 0;
}

}  // namespace
}  // namespace parvane::bench

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string_view(argv[1]) == "--case") {
      return parvane::bench::RunCase(argv[2], static_cast<std::size_t>(std::stoul(argv[3])), argv[4]);
    }
    if (argc == 2 && std::string_view(argv[1]) == "--soak") return parvane::bench::RunSoak();
    if (argc == 2 && std::string_view(argv[1]) == "--open-charts") return parvane::bench::RunOpenChartsSoak();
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
