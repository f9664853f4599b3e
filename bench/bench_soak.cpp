// SPDX-License-Identifier: MIT
#include "bench/bench_soak.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QPointer>
#include <qcustomplot.h>

#include "bench/bench_cases.h"
#include "bench/search_window_driver.h"
#include "report/figure_window.h"

namespace parvane::bench {
namespace {

// Drives the search window through many chart selections and prints how resident memory moves, in
// one run closing each chart after the next has opened and in the other leaving them all open.
// Each run uses its own data folder, so the two don't share files, and copies the CPI workbook
// afresh over any earlier copy. The application object is created before the window and so
// outlives it. An empty list or a selection without a chart throws, so figures are printed only
// after a full run.
FileLocations SoakFolder(const char* name) {
  const std::filesystem::path staged = PARVANE_BENCH_STAGED_APP_DIR;
  const FileLocations files =
      WindowFolder(staged / "Salaries.xlsx", std::filesystem::path(PARVANE_BENCH_DATA_DIR) / name);
  std::filesystem::copy_file(staged / "Inflation_CPI.xls", files.Inflation_CPI_File,
                             std::filesystem::copy_options::overwrite_existing);
  return files;
}

// The resident size after the 50th and the 200th selection shows whether anything accumulates.
constexpr int kSoakSelections = 200;
constexpr int kSoakEarlyMark = 50;
// Charts a long browse leaves open; their memory is measured from the first to the last.
constexpr int kOpenCharts = 50;

}  // namespace

int RunSoak() {
  const auto qt = OffscreenApplication();
  SearchWindowDriver window(SoakFolder("soak"));
  const int listed = window.Search("");
  if (listed == 0) throw std::runtime_error("the staged sample lists nobody");
  QWidget* open_chart = nullptr;
  int plots_left = 0;
  std::uint64_t early_kib = 0;
  std::uint64_t late_kib = 0;
  for (int action = 1; action <= kSoakSelections; ++action) {
    // Steps of seven wrap round the list and stay in range: with 100 people, action 15 picks 105 %
    // 100 = 5.
    QWidget* chart = window.Select((action * 7) % listed);
    if (!chart) throw std::runtime_error("selection " + std::to_string(action) + " opened no chart window");
    if (open_chart) {
      // The guarded pointer has to be taken before the close; it turns null when the plot is
      // destroyed, so one still set afterwards is a plot that outlived its window.
      const QPointer<QCustomPlot> plot(qobject_cast<FigureWindow*>(open_chart)->plot());
      SearchWindowDriver::Close(open_chart);
      if (plot) ++plots_left;
    }
    open_chart = chart;
    // Read after the previous chart was closed, so both marks are taken with the newest chart
    // open.
    if (action == kSoakEarlyMark) early_kib = ResidentKiB();
    if (action == kSoakSelections) late_kib = ResidentKiB();
  }
  PrintLine(
      "soak: %d selections over %d people, chart windows open at the end %d, closed windows whose plot "
      "outlived them %d",
      kSoakSelections, listed, static_cast<int>(QApplication::topLevelWidgets().size()) - 1, plots_left);
  // Converted to double before subtracting, so memory that shrank prints as a negative growth
  // instead of wrapping round.
  PrintLine("soak: RSS %.1f MiB after selection %d, %.1f MiB after %d: growth %.2f MiB (target <= 10)",
            early_kib / 1024.0, kSoakEarlyMark, late_kib / 1024.0, kSoakSelections,
            (static_cast<double>(late_kib) - static_cast<double>(early_kib)) / 1024.0);
  return 0;
}

int RunOpenChartsSoak() {
  const auto qt = OffscreenApplication();
  SearchWindowDriver window(SoakFolder("soak-open"));
  const int listed = window.Search("");
  if (listed == 0) throw std::runtime_error("the staged sample lists nobody");
  // The first chart pays for what every chart shares (fonts, the plot's code paths): counted apart.
  if (!window.Select(7 % listed)) throw std::runtime_error("the first selection opened no chart window");
  const std::uint64_t first_kib = ResidentKiB();
  for (int chart = 2; chart <= kOpenCharts; ++chart) {
    if (!window.Select((chart * 7) % listed)) throw std::runtime_error("a selection opened no chart window");
  }
  const std::uint64_t last_kib = ResidentKiB();
  // The first chart is the baseline, so the growth is shared among the other 49.
  PrintLine(
      "open charts: %d chart windows left open, RSS %.1f MiB with the first, %.1f MiB with all: %.2f MiB per "
      "chart (target <= 4)",
      kOpenCharts, first_kib / 1024.0, last_kib / 1024.0,
      (static_cast<double>(last_kib) - static_cast<double>(first_kib)) / 1024.0 / (kOpenCharts - 1));
  return 0;
}

}  // namespace parvane::bench
