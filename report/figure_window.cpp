// SPDX-License-Identifier: MIT
#include "report/figure_window.h"

#include <vector>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <qcustomplot.h>

#include "report/chart_plot.h"
#include "report/figure_toolbar.h"
#include "report/salary_chart.h"
#include "report/window_placement.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Figures are numbered in the order this run opened them; windows are made on the GUI thread only.
int figures_opened = 0;

// Set on the anchor once it has been moved to make room, so it is moved at most once.
constexpr const char* kAnchorMovedProperty = "movedForCharts";

std::vector<QPoint> OpenFigureFrames() {
  std::vector<QPoint> corners;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<FigureWindow*>(window) && window->isVisible())
      corners.push_back(window->frameGeometry().topLeft());
  return corners;
}

// A window's frame is known only once the window system has framed it, which on X11 happens after
// the window is mapped: a new window is taken to get the frame its anchor has, as both are plain
// top-level windows of one program under one window manager. Returns whether the window covers
// the anchor.
bool PlaceBesideAnchor(FigureWindow& window, QWidget& anchor) {
  const QRect anchor_frame = anchor.frameGeometry();
  const QRect anchor_inside = anchor.geometry();
  const QMargins frame(anchor_inside.left() - anchor_frame.left(), anchor_inside.top() - anchor_frame.top(),
                       anchor_frame.right() - anchor_inside.right(), anchor_frame.bottom() - anchor_inside.bottom());
  const QScreen* screen = anchor.screen();
  if (!screen) return false;
  const QSize figure(kFigureWidth, kFigureHeight);
  const QSize chrome = window.size().grownBy(frame) - figure;
  const bool may_move = !anchor.property(kAnchorMovedProperty).toBool();
  const Placement placed =
      PlaceBeside({anchor_frame, figure, chrome, screen->availableGeometry(), may_move, OpenFigureFrames()});
  if (placed.anchor.topLeft() != anchor_frame.topLeft()) {
    anchor.move(placed.anchor.topLeft());
    anchor.setProperty(kAnchorMovedProperty, true);
  }
  if (placed.density < 1) SetFigureDensity(*window.plot(), window.chart(), placed.density);
  window.resize(placed.frame.size().shrunkBy(frame));
  window.move(placed.frame.topLeft());
  return placed.covers_anchor;
}

}  // namespace

FigureWindow::FigureWindow(const ChartSeries& series, const QString& specific_search, const QString& save_folder,
                           int number, const std::optional<VerdictLine>& verdict, SaveFailureWords save_failure_words,
                           QWidget* parent)
    : QMainWindow(parent) {
  setWindowTitle(QString("Figure %1 — %2").arg(QString::number(number), specific_search));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The search window keeps the keyboard, so the list can be browsed one chart per key.
  setAttribute(Qt::WA_ShowWithoutActivating);

  plot_ = new ChartPlot(this);
  plot_->setObjectName("Figure");
  chart_ = std::make_unique<SalaryChart>(BuildSalaryChart(*plot_, series, specific_search, verdict));
  setCentralWidget(plot_);

  toolbar_ = new FigureToolbar(*plot_, *chart_, save_folder, specific_search, std::move(save_failure_words), this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  resize(kFigureWidth, kFigureHeight + toolbar_->sizeHint().height());

  auto* close_window = new QAction(tr("Close"), this);
  close_window->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
  connect(close_window, &QAction::triggered, this, &QWidget::close);
  addAction(close_window);
}

FigureWindow::~FigureWindow() = default;

QWidget* OpenChartWindow(const Table& report, const QString& specific_search, const QString& save_folder,
                         const std::optional<VerdictLine>& verdict, QWidget* beside,
                         SaveFailureWords save_failure_words) {
  if (report.row_count() == 0) throw ContentError(report.source(), "", "the report has no rows to chart");
  const ChartSeries series = ChartSeriesFromTable(report);
  auto* window =
      new FigureWindow(series, specific_search, save_folder, ++figures_opened, verdict, std::move(save_failure_words));
  const bool covers = beside && PlaceBesideAnchor(*window, *beside->window());
  window->show();
  if (beside) beside->window()->activateWindow();
  // Activating the anchor raises it on most window managers; the chart goes back on top in the
  // same order of requests, so the window manager handles the raise last.
  if (covers) window->raise();
  return window;
}

}  // namespace parvane
