// SPDX-License-Identifier: MIT
#include "report/chart_plot.h"

#include <memory>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "report/chart_series.h"
#include "report/salary_chart.h"

namespace {

using Column = std::vector<parvane::CellValue>;

parvane::Table SampleReport() {
  const Column years = {2015, 2016, 2017, 2018, 2019, 2020};
  const Column salaries = {50000, 52000, 53560, 53560, 53024, 54615};
  const Column cpis = {1.0, 1.5, 2.0, 2.5, 2.0, 1.5};
  const Column changes = {1.0, 4.0, 3.0, 0.0, -1.0, 3.0};
  return parvane::Table("data.xls", {"salary_paid", "year", "CPI", "salary_change"}, {salaries, years, cpis, changes});
}

// A figure on screen at its usual size, painted once.
template <typename Plot>
std::unique_ptr<Plot> ShownFigure() {
  auto plot = std::make_unique<Plot>();
  plot->resize(parvane::kFigureWidth, parvane::kFigureHeight);
  parvane::BuildSalaryChart(*plot, parvane::ChartSeriesFromTable(SampleReport()), "Margot Quillfeather");
  plot->show();
  if (!QTest::qWaitForWindowExposed(plot.get())) qFatal("the figure was never shown");
  QApplication::processEvents();
  return plot;
}

}  // namespace

class ChartPlotTest : public QObject {
  Q_OBJECT

 private slots:
  // Painted again after it let its buffer go, the figure shows what a plot keeping its buffer shows.
  void PaintsTheSamePictureWithoutKeepingItsBuffer() {
    const auto keeping = ShownFigure<QCustomPlot>();
    const auto chart = ShownFigure<parvane::ChartPlot>();
    const QImage expected = keeping->grab().toImage();
    QVERIFY2(expected.pixelColor(expected.rect().center()) != QColor(Qt::transparent), "nothing was drawn");
    QCOMPARE(chart->grab().toImage(), expected);
    QApplication::processEvents();
    QCOMPARE(chart->grab().toImage(), expected);
  }

  // Hidden and shown again (a minimised window restored), the figure is drawn anew, not blank.
  void DrawsItselfAgainWhenShownAfterHiding() {
    const auto keeping = ShownFigure<QCustomPlot>();
    const auto chart = ShownFigure<parvane::ChartPlot>();
    chart->hide();
    QApplication::processEvents();
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    QApplication::processEvents();
    QCOMPARE(chart->grab().toImage(), keeping->grab().toImage());
  }

  // Zooming replots the whole figure, the overlay with it; the picture follows the new range.
  void ReplotsAfterAZoom() {
    const auto keeping = ShownFigure<QCustomPlot>();
    const auto chart = ShownFigure<parvane::ChartPlot>();
    for (QCustomPlot* plot : {static_cast<QCustomPlot*>(keeping.get()), static_cast<QCustomPlot*>(chart.get())}) {
      plot->axisRect(0)->axis(QCPAxis::atBottom)->setRange(2016, 2018);
      plot->replot();
    }
    QApplication::processEvents();
    QCOMPARE(chart->grab().toImage(), keeping->grab().toImage());
  }
};

QTEST_MAIN(ChartPlotTest)
#include "chart_plot_test.moc"
