// SPDX-License-Identifier: MIT
#include "report/figure_window.h"

#include <qcustomplot.h>

#include "report/figure_toolbar.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Figures are numbered in the order this run opened them; windows are made on the GUI thread only.
int figures_opened = 0;

}  // namespace

FigureWindow::FigureWindow(const ChartSeries& series, const QString& specific_search, const QString& save_folder,
                           int number, const std::optional<VerdictLine>& verdict, QWidget* parent)
    : QMainWindow(parent) {
  setWindowTitle(QString("Figure %1").arg(number));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);

  plot_ = new QCustomPlot(this);
  plot_->setObjectName("Figure");
  chart_ = BuildSalaryChart(*plot_, series, specific_search, verdict);
  setCentralWidget(plot_);

  toolbar_ = new FigureToolbar(*plot_, chart_, save_folder, specific_search, this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  resize(kFigureWidth, kFigureHeight + toolbar_->sizeHint().height());
}

QWidget* OpenChartWindow(const Table& report, const QString& specific_search, const QString& save_folder,
                         const std::optional<VerdictLine>& verdict) {
  if (report.row_count() == 0) throw ContentError(report.source(), "", "the report has no rows to chart");
  const ChartSeries series = ChartSeriesFromTable(report);
  auto* window = new FigureWindow(series, specific_search, save_folder, ++figures_opened, verdict);
  window->show();
  return window;
}

}  // namespace parvane
