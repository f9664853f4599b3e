// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include <QSharedPointer>
#include <QString>
#include <qcustomplot.h>

#include "report/chart_series.h"
#include "report/verdict_text.h"

namespace parvane {

// The figure's size as the user sees it: 10 by 7 inches at 100 pixels per inch.
constexpr int kFigureWidth = 1000;
constexpr int kFigureHeight = 700;

// The ranges the user can pan and zoom; the x range is shared by both panels.
struct ChartView {
  QCPRange x;
  QCPRange upper_y;
  QCPRange lower_y;

  bool operator==(const ChartView& other) const {
    return x == other.x && upper_y == other.upper_y && lower_y == other.lower_y;
  }
};

// The parts of a built figure, owned by its QCustomPlot.
struct SalaryChart {
  QCPTextElement* title = nullptr;
  QCPTextElement* verdict = nullptr;  // right under the title; none when there is no verdict
  QCPTextElement* peers = nullptr;    // right under the verdict; none without a peers line
  QCPAxisRect* upper = nullptr;       // percent changes of salary and CPI
  QCPAxisRect* lower = nullptr;       // salary by year
  QCPGraph* salary_changes = nullptr;
  QCPGraph* CPIs = nullptr;
  QCPGraph* salaries = nullptr;
  std::vector<QCPCurve*> green_fills;  // CPI at most the salary change
  std::vector<QCPCurve*> red_fills;    // CPI at least the salary change
  QSharedPointer<QCPAxisTickerText> year_ticker;
  ChartView home;      // the ranges that fit the data
  ChartSeries series;  // what the figure draws, for the readout of the year under the cursor
};

// The verdict line's colour: dark green when buying power grew, dark red when it fell, dark grey
// otherwise (the same, unknown, or nothing to compare).
QColor VerdictColour(VerdictTone tone);

// Builds the two-panel figure into a QCustomPlot that has nothing added to it yet, and shows it at
// the fitted ranges. `specific_search` is the person's name as the user searched it. The verdict
// stands under the title, so a saved figure carries it, and is the plot's accessible description;
// so is its peers line, under it.
SalaryChart BuildSalaryChart(QCustomPlot& plot, const ChartSeries& series, const QString& specific_search,
                             const std::optional<VerdictLine>& verdict = std::nullopt);

// Draws the figure's text, lines and markers at `density` times their full size (1 as built), for
// a window that shows the figure smaller than 1000×700; the layout follows the plot's size.
// Kept on the plot, so a save can lay the figure out at full size and then go back.
void SetFigureDensity(QCustomPlot& plot, const SalaryChart& chart, double density);
double FigureDensity(const QCustomPlot& plot);

ChartView CurrentView(const SalaryChart& chart);
// Sets the ranges and redraws.
void ShowView(const SalaryChart& chart, const ChartView& view);

}  // namespace parvane
