// SPDX-License-Identifier: MIT
#include "report/salary_chart.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "report/fill_regions.h"
#include "report/fitted_text_element.h"
#include "report/legend_corner.h"
#include "workbook/number_format.h"

namespace parvane {
namespace {

// Room left around the data, as a fraction of its span, so markers and lines at the extremes are
// not cut by the panel's edge.
constexpr double kRangeMargin = 0.05;
// A single value (one year, or a flat series) has no span of its own: it is shown with this much
// room either side, or with kRangeMargin of its size when that is more (a salary of 61000 ± 1 would
// read as noise).
constexpr double kSingleValueHalfSpan = 1.0;
// Lines about 1.5 points wide at 100 pixels per inch.
constexpr double kLineWidth = 2.0;
// A marker about 6 points across at 100 pixels per inch.
constexpr double kMarkerSize = 8.0;
constexpr double kTitlePointSize = 12.0;
// Smaller than the title, which stays the figure's heading.
constexpr double kVerdictPointSize = 10.0;
// The plot's property that holds the density the figure is drawn at.
constexpr const char* kDensityProperty = "figureDensity";
// Fills sit beneath the lines of their panel.
constexpr const char* kFillLayer = "fills";

QCPRange FittedRange(std::initializer_list<std::span<const double>> series) {
  double low = INFINITY;
  double high = -INFINITY;
  for (std::span<const double> values : series)
    for (double v : values)
      if (std::isfinite(v)) {
        low = std::min(low, v);
        high = std::max(high, v);
      }
  if (!std::isfinite(low)) return QCPRange(-kSingleValueHalfSpan, kSingleValueHalfSpan);
  if (low == high) {
    const double half = std::max(kSingleValueHalfSpan, std::abs(low) * kRangeMargin);
    return QCPRange(low - half, high + half);
  }
  const double margin = (high - low) * kRangeMargin;
  return QCPRange(low - margin, high + margin);
}

// Years are shown a whole year either side when there is only one.
QCPRange FittedYears(const std::vector<double>& years) {
  if (years.size() == 1) return QCPRange(years.front() - kSingleValueHalfSpan, years.front() + kSingleValueHalfSpan);
  return FittedRange({years});
}

// The frame is closed on all four sides, with ticks and labels on the left and bottom only.
void CloseFrame(QCPAxisRect* rect) {
  for (QCPAxis::AxisType side : {QCPAxis::atTop, QCPAxis::atRight}) {
    QCPAxis* axis = rect->axis(side);
    axis->setVisible(true);
    axis->setTicks(false);
    axis->setTickLabels(false);
  }
}

QVector<double> ToQVector(const std::vector<double>& values) { return QVector<double>(values.begin(), values.end()); }

QCPGraph* AddLine(QCPAxisRect* rect, const std::vector<double>& x, const std::vector<double>& y, const QColor& colour) {
  auto* graph = rect->parentPlot()->addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
  graph->setData(ToQVector(x), ToQVector(y), true);
  graph->setPen(QPen(colour, kLineWidth));
  graph->setLineStyle(QCPGraph::lsLine);
  return graph;
}

std::vector<QCPCurve*> AddFills(QCPAxisRect* rect, const ChartSeries& series, FillWhere where, const QColor& colour) {
  std::vector<QCPCurve*> curves;
  for (const FillPolygon& polygon : FillRegions(series.year_ticks, series.CPIs, series.salary_changes, where)) {
    auto* curve = new QCPCurve(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    curve->setLayer(kFillLayer);
    QVector<QCPCurveData> outline;
    outline.reserve(static_cast<int>(polygon.size()));
    for (std::size_t i = 0; i < polygon.size(); ++i)
      outline.append(QCPCurveData(static_cast<double>(i), polygon[i].x, polygon[i].y));
    curve->data()->set(outline, true);
    curve->setPen(Qt::NoPen);
    curve->setBrush(QBrush(colour));
    curves.push_back(curve);
  }
  return curves;
}

QSharedPointer<QCPAxisTickerText> YearTicker(const std::vector<double>& years) {
  auto ticker = QSharedPointer<QCPAxisTickerText>::create();
  for (double year : years) ticker->addTick(year, QString::fromStdString(FormatNumber(year)));
  return ticker;
}

}  // namespace

QColor VerdictColour(VerdictTone tone) {
  switch (tone) {
    case VerdictTone::Grew: return QColor(0x00, 0x64, 0x00);
    case VerdictTone::Fell: return QColor(0x8b, 0x00, 0x00);
    case VerdictTone::Neutral: break;
  }
  return QColor(0x40, 0x40, 0x40);
}

namespace {

// The heading above the panels: the title, then the verdict line when there is one and the peers
// line under it, in the neutral colour. Each line is a row of its own in the layout, elided where
// it is longer than the figure is wide; the accessible description holds the lines under the title
// whole, one a line.
void AddHeading(QCustomPlot& plot, SalaryChart& chart, const QString& specific_search,
                const std::optional<VerdictLine>& verdict) {
  int row = 0;
  const auto add_line = [&plot, &row](const QString& text, double point_size) {
    plot.plotLayout()->insertRow(row);
    auto* line = new FittedTextElement(&plot, text, QFont(plot.font().family(), point_size));
    plot.plotLayout()->addElement(row++, 0, line);
    return line;
  };
  chart.title =
      add_line(QString("%1's Salary Change VS Inflation (% Change in CPI)").arg(specific_search), kTitlePointSize);
  if (verdict) {
    const QString text = QString::fromStdString(verdict->text);
    chart.verdict = add_line(text, kVerdictPointSize);
    chart.verdict->setTextColor(VerdictColour(verdict->tone));
    plot.setAccessibleDescription(text);
    if (verdict->peers) {
      const QString peers = QString::fromStdString(*verdict->peers);
      chart.peers = add_line(peers, kVerdictPointSize);
      chart.peers->setTextColor(VerdictColour(VerdictTone::Neutral));
      plot.setAccessibleDescription(text + "\n" + peers);
    }
  }
}

// Both panels framed alike, their left and right margins kept equal, one year axis between them.
void LinkPanels(QCustomPlot& plot, SalaryChart& chart) {
  CloseFrame(chart.upper);
  CloseFrame(chart.lower);
  auto* margins = new QCPMarginGroup(&plot);
  chart.upper->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
  chart.lower->setMarginGroup(QCP::msLeft | QCP::msRight, margins);

  QCPAxis* upper_x = chart.upper->axis(QCPAxis::atBottom);
  QCPAxis* lower_x = chart.lower->axis(QCPAxis::atBottom);
  QObject::connect(upper_x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), lower_x,
                   qOverload<const QCPRange&>(&QCPAxis::setRange));
  QObject::connect(lower_x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), upper_x,
                   qOverload<const QCPRange&>(&QCPAxis::setRange));
  chart.year_ticker = YearTicker(chart.series.year_ticks);
  upper_x->setTicker(chart.year_ticker);
  lower_x->setTicker(chart.year_ticker);
  upper_x->setTickLabels(false);
}

// The salary change against the CPI, green where pay is ahead and red where it is behind.
void BuildUpper(SalaryChart& chart) {
  const ChartSeries& series = chart.series;
  chart.upper->axis(QCPAxis::atLeft)->setLabel("Percent (%)");
  chart.upper->axis(QCPAxis::atBottom)->grid()->setVisible(false);
  chart.upper->axis(QCPAxis::atLeft)->grid()->setVisible(false);
  chart.green_fills = AddFills(chart.upper, series, FillWhere::AAtMostB, QColor("green"));
  chart.red_fills = AddFills(chart.upper, series, FillWhere::AAtLeastB, QColor("red"));
  chart.salary_changes = AddLine(chart.upper, series.year_ticks, series.salary_changes, Qt::blue);
  chart.CPIs = AddLine(chart.upper, series.year_ticks, series.CPIs, Qt::black);
}

// The salary by year with its legend, which QCustomPlot keeps in the first panel by default.
void BuildLower(QCustomPlot& plot, SalaryChart& chart) {
  const ChartSeries& series = chart.series;
  chart.lower->axis(QCPAxis::atLeft)->setLabel("Salary ($)");
  chart.lower->axis(QCPAxis::atBottom)->setLabel(QString::fromStdString(series.year_column));
  chart.salaries = AddLine(chart.lower, series.year_ticks, series.salaries, Qt::blue);
  chart.salaries->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::blue, Qt::blue, kMarkerSize));
  chart.salaries->setName(QString::fromStdString(series.salary_column));

  chart.upper->insetLayout()->take(plot.legend);
  chart.lower->insetLayout()->addElement(plot.legend, Qt::AlignTop | Qt::AlignLeft);
  plot.legend->setLayer("legend");
  plot.legend->setVisible(true);
  chart.salaries->addToLegend(plot.legend);
  // A PDF draws the text at 100 dots per inch where the screen measured it at 96, and an entry
  // clips its text to its box: a tenth of the text's width to spare keeps it whole there.
  if (QCPAbstractLegendItem* entry = plot.legend->itemWithPlottable(chart.salaries)) {
    const int spare = QFontMetrics(entry->font()).horizontalAdvance(chart.salaries->name()) / 10 + 1;
    entry->setMargins(entry->margins() + QMargins(0, 0, spare, 0));
  }
}

void SetView(const SalaryChart& chart, const ChartView& view) {
  chart.lower->axis(QCPAxis::atBottom)->setRange(view.x);
  chart.upper->axis(QCPAxis::atLeft)->setRange(view.upper_y);
  chart.lower->axis(QCPAxis::atLeft)->setRange(view.lower_y);
}

// The salary legend goes to the corner of its panel where it covers the fewest markers, judged on
// the figure laid out at its full size and home view, as it first shows and is saved.
void PlaceLegend(QCustomPlot& plot, const SalaryChart& chart) {
  chart.lower->axis(QCPAxis::atBottom)->setRange(chart.home.x);
  chart.lower->axis(QCPAxis::atLeft)->setRange(chart.home.lower_y);
  plot.plotLayout()->setOuterRect(QRect(0, 0, kFigureWidth, kFigureHeight));
  for (const auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
    plot.plotLayout()->update(phase);
  std::vector<QPointF> markers;
  const ChartSeries& series = chart.series;
  for (std::size_t i = 0; i < series.year_ticks.size(); ++i) {
    if (std::isfinite(series.salaries[i]))
      markers.push_back(chart.salaries->coordsToPixels(series.year_ticks[i], series.salaries[i]));
  }
  const QSize legend = plot.legend->minimumOuterSizeHint();
  chart.lower->insetLayout()->setInsetAlignment(0, LegendCorner(chart.lower->rect(), legend, markers, kMarkerSize / 2));
}

}  // namespace

SalaryChart BuildSalaryChart(QCustomPlot& plot, const ChartSeries& series, const QString& specific_search,
                             const std::optional<VerdictLine>& verdict) {
  SalaryChart chart;
  chart.series = series;
  plot.setAutoAddPlottableToLegend(false);
  plot.addLayer(kFillLayer, plot.layer("main"), QCustomPlot::limBelow);
  chart.upper = plot.axisRect();
  chart.lower = new QCPAxisRect(&plot);
  plot.plotLayout()->addElement(1, 0, chart.lower);

  AddHeading(plot, chart, specific_search, verdict);
  LinkPanels(plot, chart);
  BuildUpper(chart);
  BuildLower(plot, chart);

  chart.home = {FittedYears(series.year_ticks), FittedRange({series.CPIs, series.salary_changes}),
                FittedRange({series.salaries})};
  PlaceLegend(plot, chart);
  // Not drawn here: a plot draws itself when it is first shown at its size, or saved.
  SetView(chart, chart.home);
  return chart;
}

void SetFigureDensity(QCustomPlot& plot, const SalaryChart& chart, double density) {
  plot.setProperty(kDensityProperty, density);
  const auto scaled = [&plot, density](double point_size) {
    QFont font = plot.font();
    font.setPointSizeF(point_size * density);
    return font;
  };
  const double text_size = plot.font().pointSizeF();
  chart.title->setFont(scaled(kTitlePointSize));
  for (QCPTextElement* line : {chart.verdict, chart.peers})
    if (line) line->setFont(scaled(kVerdictPointSize));
  for (QCPAxisRect* rect : {chart.upper, chart.lower}) {
    for (QCPAxis* axis : rect->axes()) {
      axis->setLabelFont(scaled(text_size));
      axis->setTickLabelFont(scaled(text_size));
    }
  }
  plot.legend->setFont(scaled(text_size));
  for (QCPGraph* graph : {chart.salary_changes, chart.CPIs, chart.salaries}) {
    QPen pen = graph->pen();
    pen.setWidthF(kLineWidth * density);
    graph->setPen(pen);
  }
  QCPScatterStyle marker = chart.salaries->scatterStyle();
  marker.setSize(kMarkerSize * density);
  chart.salaries->setScatterStyle(marker);
}

double FigureDensity(const QCustomPlot& plot) {
  const QVariant density = plot.property(kDensityProperty);
  return density.isValid() ? density.toDouble() : 1.0;
}

ChartView CurrentView(const SalaryChart& chart) {
  return {chart.lower->axis(QCPAxis::atBottom)->range(), chart.upper->axis(QCPAxis::atLeft)->range(),
          chart.lower->axis(QCPAxis::atLeft)->range()};
}

void ShowView(const SalaryChart& chart, const ChartView& view) {
  SetView(chart, view);
  chart.lower->parentPlot()->replot();
}

}  // namespace parvane
