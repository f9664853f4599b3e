// SPDX-License-Identifier: MIT
#include "report/chart_warm_up.h"

#include <limits>

#include "report/figure_window.h"
#include "report/verdict_text.h"

namespace parvane {
namespace {

// Every element a real chart has: both panels, fills of both colours, a year without a CPI, a
// verdict with its peers' line. The capitals are those a selected name is written in.
constexpr const char* kWarmUpName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

ChartSeries WarmUpSeries() {
  ChartSeries series;
  series.year_column = "Year";
  series.salary_column = "Salary";
  series.salary_change_column = "Salary change";
  series.cpi_column = "CPI";
  series.year_ticks = {2019, 2020, 2021, 2022};
  series.salary_changes = {0, 4.5, -1.25, 7.5};
  series.CPIs = {1.5, 2.0, 3.0, std::numeric_limits<double>::quiet_NaN()};
  series.salaries = {61000, 63745, 62948.19, 67669.3};
  return series;
}

}  // namespace

void WarmUpChartDrawing() {
  const VerdictLine verdict{"Buying power 0123456789.-+%", VerdictTone::Grew, "Peers 0123456789.-+%"};
  FigureWindow window(WarmUpSeries(), kWarmUpName, QString(), 0, verdict);
  window.grab();
}

}  // namespace parvane
