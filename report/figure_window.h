// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include <QMainWindow>
#include <QString>

#include "report/chart_series.h"
#include "report/figure_toolbar.h"
#include "report/salary_chart.h"
#include "report/verdict_text.h"
#include "workbook/table.h"

class QCustomPlot;

namespace parvane {

// One chart window: the salary figure under its navigation toolbar.
class FigureWindow : public QMainWindow {
  Q_OBJECT

 public:
  FigureWindow(const ChartSeries& series, const QString& specific_search, const QString& save_folder, int number,
               const std::optional<VerdictLine>& verdict = std::nullopt, SaveFailureWords save_failure_words = {},
               QWidget* parent = nullptr);

  QCustomPlot* plot() const { return plot_; }
  const SalaryChart& chart() const { return chart_; }
  FigureToolbar* toolbar() const { return toolbar_; }

 private:
  QCustomPlot* plot_ = nullptr;
  SalaryChart chart_;
  FigureToolbar* toolbar_ = nullptr;
};

// Opens a new chart window for the report table read back from disk, titled "Figure N" (N counts
// the figures created in this run, from 1). The window is top-level, deletes itself on close,
// does not keep the program alive (Qt::WA_QuitOnClose false) and is shown before returning,
// without taking the keyboard focus. With `beside`, its frame is placed beside that window's by
// PlaceBeside, on that window's screen, cascading over the chart windows open, and that window
// is asked for the focus again for platforms that activate every window shown.
// `save_folder` is where the Save dialog starts; the suggested file name is the person's name.
// `verdict` is the line under the title, if any; `save_failure_words` word a failed save.
// Throws FileError when a needed column is missing or holds a value that is not a number.
QWidget* OpenChartWindow(const Table& report, const QString& specific_search, const QString& save_folder,
                         const std::optional<VerdictLine>& verdict = std::nullopt, QWidget* beside = nullptr,
                         SaveFailureWords save_failure_words = {});

}  // namespace parvane
