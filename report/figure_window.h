// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QString>

#include "report/chart_series.h"
#include "report/save_failure_words.h"
#include "report/verdict_text.h"
#include "workbook/table.h"

class QCustomPlot;

namespace parvane {

class FigureToolbar;
struct SalaryChart;

// One chart window: the salary figure under its navigation toolbar, titled
// "Figure 3 — MARGOT QUILLFEATHER" (its number, then the name as selected).
class FigureWindow : public QMainWindow {
  Q_OBJECT

 public:
  FigureWindow(const ChartSeries& series, const QString& specific_search, const QString& save_folder, int number,
               const std::optional<VerdictLine>& verdict = std::nullopt, SaveFailureWords save_failure_words = {},
               QWidget* parent = nullptr);
  ~FigureWindow() override;

  QCustomPlot* plot() const { return plot_; }
  const SalaryChart& chart() const { return *chart_; }
  FigureToolbar* toolbar() const { return toolbar_; }

 private:
  QCustomPlot* plot_ = nullptr;
  std::unique_ptr<SalaryChart> chart_;
  FigureToolbar* toolbar_ = nullptr;
};

// Opens a new chart window for the report table read back from disk, titled as FigureWindow says
// (N counts the figures created in this run, from 1). The window is top-level, deletes itself on
// close, does not keep the program alive (Qt::WA_QuitOnClose false) and is shown before
// returning, without taking the keyboard focus. With `beside`, its frame is placed by
// PlaceBeside on that window's screen, beside that window and clear of the chart windows open:
// `beside` is moved the first time that makes room, the figure drawn smaller where it must be,
// and a chart that still covers `beside` is raised above it. `beside` is asked for the focus
// again for platforms that activate every window shown.
// `save_folder` is where the Save dialog starts; the suggested file name is the person's name.
// `verdict` is the line under the title, if any; `save_failure_words` word a failed save.
// Throws FileError when a needed column is missing or holds a value that is not a number.
QWidget* OpenChartWindow(const Table& report, const QString& specific_search, const QString& save_folder,
                         const std::optional<VerdictLine>& verdict = std::nullopt, QWidget* beside = nullptr,
                         SaveFailureWords save_failure_words = {});

}  // namespace parvane
