// SPDX-License-Identifier: MIT
#include "report/figure_window.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <qcustomplot.h>

#include "report/chart_plot.h"
#include "report/figure_toolbar.h"
#include "report/window_placement.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Figures are numbered in the order this run opened them; windows are made on the GUI thread only.
int figures_opened = 0;

int OpenFigureWindows() {
  int open = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    open += qobject_cast<FigureWindow*>(window) && window->isVisible();
  return open;
}

// A window's frame is known only once the window system has framed it, which on X11 happens after
// the window is mapped: a new window is taken to get the frame its anchor has, as both are plain
// top-level windows of one program under one window manager.
void PlaceBesideAnchor(QWidget& window, const QWidget& beside) {
  const QWidget& anchor = *beside.window();
  const QRect anchor_frame = anchor.frameGeometry();
  const QRect anchor_inside = anchor.geometry();
  const QMargins frame(anchor_inside.left() - anchor_frame.left(), anchor_inside.top() - anchor_frame.top(),
                       anchor_frame.right() - anchor_inside.right(), anchor_frame.bottom() - anchor_inside.bottom());
  const QScreen* screen = anchor.screen();
  if (!screen) return;
  const QRect placed =
      PlaceBeside(anchor_frame, window.size().grownBy(frame), screen->availableGeometry(), OpenFigureWindows());
  window.resize(placed.size().shrunkBy(frame));
  window.move(placed.topLeft());
}

}  // namespace

FigureWindow::FigureWindow(const ChartSeries& series, const QString& specific_search, const QString& save_folder,
                           int number, const std::optional<VerdictLine>& verdict, SaveFailureWords save_failure_words,
                           QWidget* parent)
    : QMainWindow(parent) {
  setWindowTitle(QString("Figure %1").arg(number));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The search window keeps the keyboard, so the list can be browsed one chart per key.
  setAttribute(Qt::WA_ShowWithoutActivating);

  plot_ = new ChartPlot(this);
  plot_->setObjectName("Figure");
  chart_ = BuildSalaryChart(*plot_, series, specific_search, verdict);
  setCentralWidget(plot_);

  toolbar_ = new FigureToolbar(*plot_, chart_, save_folder, specific_search, std::move(save_failure_words), this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  resize(kFigureWidth, kFigureHeight + toolbar_->sizeHint().height());

  auto* close_window = new QAction(tr("Close"), this);
  close_window->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
  connect(close_window, &QAction::triggered, this, &QWidget::close);
  addAction(close_window);
}

QWidget* OpenChartWindow(const Table& report, const QString& specific_search, const QString& save_folder,
                         const std::optional<VerdictLine>& verdict, QWidget* beside,
                         SaveFailureWords save_failure_words) {
  if (report.row_count() == 0) throw ContentError(report.source(), "", "the report has no rows to chart");
  const ChartSeries series = ChartSeriesFromTable(report);
  auto* window =
      new FigureWindow(series, specific_search, save_folder, ++figures_opened, verdict, std::move(save_failure_words));
  if (beside) PlaceBesideAnchor(*window, *beside);
  window->show();
  if (beside) beside->window()->activateWindow();
  return window;
}

}  // namespace parvane
