// SPDX-License-Identifier: MIT
#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include "report/chart_series.h"
#include "report/salary_chart.h"
#include "tests/support/test_support.h"

using parvane::CellValue;
using parvane::SalaryChart;
using Column = std::vector<CellValue>;

// Draws salary figures from small made-up reports, saves each as a PNG and checks both the chart
// objects and the pixels of the loaded picture. Rendered does the drawing and keeps plot, chart
// and image together; the tests turn data coordinates into pixels through the plot's own axes,
// which works because plot and picture have the same size. Slots ending in _data supply rows to
// the slot of the same name, which runs once per row and draws its figure anew.
Q_DECLARE_METATYPE(Column)
Q_DECLARE_METATYPE(parvane::VerdictTone)

namespace {

// Pixels are compared with these colours exactly, so a blended edge pixel matches none of them.
// The name "green" means #008000, not the brighter Qt::green.
const QColor kGreen("green");
const QColor kRed("red");
const QColor kBlue(Qt::blue);
const QColor kWhite(Qt::white);
// The three dark colours belong to the verdict line and differ from the fill colours above, so
// text and fills cannot be mistaken for each other in a count.
const QColor kDarkGreen("darkgreen");
const QColor kDarkRed("darkred");
const QColor kDarkGrey("#404040");
// The cores of a line of text's strokes are drawn in its own colour; a short sentence has hundreds.
constexpr int kFewestTextPixels = 100;
// Lines and markers are drawn with smoothed edges; only pixels this far inside keep a pure colour.
constexpr int kEdgeInset = 12;

// The parameters start with the years, but the table starts with the salaries; the body puts them
// in the order of the column names. An empty string in a column stands for a missing value.
parvane::Table Report(Column years, Column salaries, Column cpis, Column changes) {
  return parvane::Table("data.xls", {"salary_paid", "year", "CPI", "salary_change"},
                        {std::move(salaries), std::move(years), std::move(cpis), std::move(changes)});
}

// A figure drawn at its saved size, kept as a PNG for a person to look at.
struct Rendered {
  // Owns the axis rects, title and graphs that the chart points to, so those pointers are valid
  // only as long as this object lives.
  std::unique_ptr<QCustomPlot> plot = std::make_unique<QCustomPlot>();
  SalaryChart chart;
  QImage image;

  // The steps depend on each other: size, build, lay out, save, load. Afterwards both the laid-out
  // objects and the finished picture can be examined.
  Rendered(const parvane::Table& report, const QString& name, const char* artifact,
           const std::optional<parvane::VerdictLine>& verdict = std::nullopt) {
    // Must be the size passed to savePng below. With another size, coordToPixel would give
    // positions that do not fit the saved picture.
    plot->resize(parvane::kFigureWidth, parvane::kFigureHeight);
    chart = parvane::BuildSalaryChart(*plot, parvane::ChartSeriesFromTable(report), name, verdict);
    // Lays the figure out. The plot is never shown, so the tests rely on this call for the
    // rectangles and pixel positions they ask for.
    plot->replot();
    const QString path = QString::fromStdString(parvane::testing::ArtifactPath(artifact).string());
    if (!plot->savePng(path, parvane::kFigureWidth, parvane::kFigureHeight)) qFatal("cannot save %s", artifact);
    // The pixels come from the saved file and not from the widget, so the tests judge the picture
    // a person would open.
    image.load(path);
  }

  // Takes a position in the units of the axes, for example the year 2016 and 2.75 percent, and
  // returns the colour of the nearest pixel. The panel matters, since the two have different y
  // axes.
  QColor At(QCPAxisRect* rect, double x, double y) const {
    const double px = rect->axis(QCPAxis::atBottom)->coordToPixel(x);
    const double py = rect->axis(QCPAxis::atLeft)->coordToPixel(y);
    return image.pixelColor(qRound(px), qRound(py));
  }

  int CountColour(const QColor& colour) const { return CountColour(colour, image.rect()); }

  // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
  // Each exact match adds 1.
  int CountColour(const QColor& colour, const QRect& area) const {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
    return count;
  }
};

QString Describe(const QColor& colour) { return colour.name(); }

// years 2015..2020: green until a crossing at 2017 + 2/7, red until a crossing between 2019 and 2020.
parvane::Table CrossingReport() {
  // In 2017 the change is 1.0 above the CPI and in 2018 it is 2.5 below, so the lines meet 1.0 /
  // 3.5 = 2/7 of the way along. From 2019 to 2020 the gap goes from -3.0 to 1.5, so they meet
  // again after 3.0 / 4.5 = 2/3 of the year.
  return Report({2015, 2016, 2017, 2018, 2019, 2020}, {50000, 52000, 53560, 53560, 53024, 54615},
                {1.0, 1.5, 2.0, 2.5, 2.0, 1.5}, {1.0, 4.0, 3.0, 0.0, -1.0, 3.0});
}

}  // namespace

// Test data columns are stored and fetched by meta type. The macro specialises a global template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<double>)

class ChartRenderTest : public QObject {
  Q_OBJECT

 private slots:
  // The coloured points lie between the two lines and well away from both, so that a line's own
  // stroke does not cover them.
  void FillsGreenAboveAndRedBelowTheCPI_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("salary change above CPI") << 2016.0 << 2.75 << kGreen;
    QTest::newRow("at a year before the crossing") << 2017.0 << 2.5 << kGreen;
    // At 2017.6 the change has fallen to 3.0 - 0.6 * 3.0 = 1.2 and the CPI has risen to 2.3; 1.75
    // is halfway between. A fill that switched colour only at whole years would still be green
    // here.
    QTest::newRow("after the crossing") << 2017.6 << 1.75 << kRed;
    QTest::newRow("salary change below CPI") << 2019.0 << 0.5 << kRed;
    // At 2019.9 the change is -1.0 + 0.9 * 4.0 = 2.6 and the CPI 1.55, so 2.0 lies between them
    // with the change on top again.
    QTest::newRow("after the second crossing") << 2019.9 << 2.0 << kGreen;
    QTest::newRow("above both lines") << 2019.0 << 3.5 << kWhite;
    QTest::newRow("below both lines") << 2016.0 << 0.0 << kWhite;
  }

  void FillsGreenAboveAndRedBelowTheCPI() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, colour);
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    const QColor found = figure.At(figure.chart.upper, x, y);
    QVERIFY2(found == colour,
             qPrintable(
                 QString("pixel at (%1, %2) is %3, expected %4").arg(x).arg(y).arg(Describe(found), Describe(colour))));
  }

  void DrawsTheLinesOverTheFills() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    // A peak of the salary change line, with green fill just below it.
    const double px = figure.chart.upper->axis(QCPAxis::atBottom)->coordToPixel(2016);
    // 4.0 is the change in 2016. A fill painted after the line would cover its lower half at this
    // point.
    const double py = figure.chart.upper->axis(QCPAxis::atLeft)->coordToPixel(4.0);
    bool blue = false;
    // Looks one pixel up and down as well, because rounding the peak to whole pixels can land on a
    // smoothed edge of the stroke.
    for (int dy = -1; dy <= 1; ++dy) blue = blue || figure.image.pixelColor(qRound(px), qRound(py) + dy) == kBlue;
    QVERIFY2(blue, "the salary change line is hidden at its peak in 2016");
    QVERIFY2(figure.CountColour(kRed) > 0 && figure.CountColour(kGreen) > 0, "the figure lacks a red or green fill");
  }

  // 2017 has neither CPI nor change, while the values on both sides of it are equal. A line
  // wrongly joined across the gap would thus run level at 3.0 or 2.0, exactly through the points
  // tested below.
  void LeavesAMissingCPIUnfilledAndUnjoined() {
    const Rendered figure(Report({2015, 2016, 2017, 2018, 2019}, {1, 2, 3, 4, 5}, {2, 2, "", 2, 2}, {3, 3, "", 3, 3}),
                          "gap", "chart_missing_cpi.png");
    // Checks first that the complete years are filled. Without this, a figure with no fills at all
    // would pass the white checks.
    QCOMPARE(Describe(figure.At(figure.chart.upper, 2015.5, 2.5)), Describe(kGreen));
    QVERIFY2(figure.At(figure.chart.upper, 2016.5, 2.5) == kWhite, "a fill runs across the year without CPI");
    QVERIFY2(figure.At(figure.chart.upper, 2016.5, 3.0) == kWhite,
             "the salary change line runs across the year without CPI");
    QVERIFY2(figure.At(figure.chart.upper, 2017.5, 2.0) == kWhite, "the CPI line runs across the year without CPI");
  }

  void TitlesTheFigureWithTheSearchedName() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    // The name appears as it was given, with its lower case kept.
    QCOMPARE(figure.chart.title->text(), QString("quill margot's Salary Change VS Inflation (% Change in CPI)"));
    QCOMPARE(figure.chart.upper->axis(QCPAxis::atLeft)->label(), QString("Percent (%)"));
    QCOMPARE(figure.chart.lower->axis(QCPAxis::atLeft)->label(), QString("Salary ($)"));
    QCOMPARE(figure.chart.lower->axis(QCPAxis::atBottom)->label(), QString("year"));
    // The title stands above the upper panel.
    QVERIFY2(figure.chart.title->outerRect().bottom() <= figure.chart.upper->outerRect().top(),
             "the title is not above the upper panel");
  }

  void ShowsTheVerdictUnderTheTitleInItsColour_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<parvane::VerdictTone>("tone");
    QTest::addColumn<QColor>("colour");
    // The sentences are consistent in themselves: 1.482 / 1.351 is about 1.097, hence 9.7 % more,
    // and 1.120 / 1.351 is about 0.829, hence 17.1 % less. They are not worked out from the report
    // drawn here; the chart receives text and tone ready-made.
    QTest::newRow("more buying power")
        << "From 2015 to 2020: salary +48.2 %, prices +35.1 %: 9.7 % more buying power than in 2015"
        << parvane::VerdictTone::Grew << kDarkGreen;
    QTest::newRow("less buying power")
        << "From 2015 to 2020: salary +12.0 %, prices +35.1 %: 17.1 % less buying power than in 2015"
        << parvane::VerdictTone::Fell << kDarkRed;
    QTest::newRow("price change unknown")
        << "From 2015 to 2020: no CPI for 2017 in Inflation_CPI.xls, so the price change is unknown"
        << parvane::VerdictTone::Neutral << kDarkGrey;
  }

  void ShowsTheVerdictUnderTheTitleInItsColour() {
    QFETCH(QString, text);
    QFETCH(parvane::VerdictTone, tone);
    QFETCH(QColor, colour);
    const Rendered figure(CrossingReport(), "quill margot", "chart_verdict.png",
                          parvane::VerdictLine{text.toStdString(), tone});
    // QVERIFY2 leaves the slot on failure, so the lines below never follow a null pointer.
    QVERIFY2(figure.chart.verdict, "the figure has no verdict line");
    QCOMPARE(figure.chart.verdict->text(), text);
    QCOMPARE(figure.plot->accessibleDescription(), text);
    // Pixel rows count downwards, so the title's bottom must not exceed the line's top, nor the
    // line's bottom the panel's top.
    const QRect line = figure.chart.verdict->outerRect();
    QVERIFY2(figure.chart.title->outerRect().bottom() <= line.top() &&
                 line.bottom() <= figure.chart.upper->outerRect().top(),
             "the verdict is not between the title and the upper panel");
    const int coloured = figure.CountColour(colour, line);
    QVERIFY2(coloured >= kFewestTextPixels,
             qPrintable(QString("the verdict line has %1 pixels of %2").arg(coloured).arg(Describe(colour))));
    // Allows some pixels of another colour, but fewer than a tenth: with 500 in the expected
    // colour, at most 49. Black is included to catch text left in a default colour.
    for (const QColor& other : {kDarkGreen, kDarkRed, kDarkGrey, QColor(Qt::black)})
      if (other != colour)
        QVERIFY2(figure.CountColour(other, line) < coloured / 10,
                 qPrintable(QString("the verdict line is drawn in %1 as well").arg(Describe(other))));
  }

  // The verdict is optional. Leaving it out must give a null pointer and an empty accessible
  // description, not an empty line that takes up space.
  void ShowsNoVerdictLineWithoutAVerdict() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    QVERIFY2(!figure.chart.verdict, "a figure without a verdict has a verdict line");
    QCOMPARE(figure.plot->accessibleDescription(), QString());
  }

  void SharesOneXAxisBetweenThePanels() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    QCPAxis* upper_x = figure.chart.upper->axis(QCPAxis::atBottom);
    QCPAxis* lower_x = figure.chart.lower->axis(QCPAxis::atBottom);
    // The plot areas must line up at both edges, whatever room the tick labels beside them take;
    // otherwise one year would stand at different positions in the two panels.
    QCOMPARE(figure.chart.upper->rect().left(), figure.chart.lower->rect().left());
    QCOMPARE(figure.chart.upper->rect().right(), figure.chart.lower->rect().right());
    // Compares the ticker objects themselves, not their ticks, so two equal but separate tickers
    // would fail.
    QVERIFY2(upper_x->ticker() == lower_x->ticker(), "the panels tick their x axes differently");
    QVERIFY2(!upper_x->tickLabels() && lower_x->tickLabels(), "tick labels are not on the lower panel alone");
    // The range is set once from each panel, because a link in one direction would leave the other
    // panel behind when a user zooms there.
    lower_x->setRange(2016, 2018);
    QCOMPARE(upper_x->range(), QCPRange(2016, 2018));
    upper_x->setRange(2015, 2017);
    QCOMPARE(lower_x->range(), QCPRange(2015, 2017));
  }

  void LabelsEveryYear_data() {
    QTest::addColumn<Column>("years");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("consecutive") << Column{2015, 2016, 2017, 2018} << QStringList{"2015", "2016", "2017", "2018"};
    // Mixes a year stored as text with numbers and leaves uneven gaps. Years absent from the
    // report must not get a tick.
    QTest::newRow("with gaps") << Column{2010, "2011", 2015, 2024} << QStringList{"2010", "2011", "2015", "2024"};
  }

  void LabelsEveryYear() {
    QFETCH(Column, years);
    QFETCH(QStringList, labels);
    const Column values(years.size(), CellValue(1.0));
    const Rendered figure(Report(years, values, values, values), "years", "chart_years.png");
    // The map is sorted by position, so its values come out in year order. The loop below then
    // checks that each label stands exactly at its own year.
    const QMap<double, QString> ticks = figure.chart.year_ticker->ticks();
    QCOMPARE(ticks.values(), labels);
    for (const QString& label : labels)
      QVERIFY2(ticks.contains(label.toDouble()), qPrintable("no tick at year " + label));
    const QCPRange x = figure.chart.lower->axis(QCPAxis::atBottom)->range();
    // The comparisons are strict, which keeps the first and last markers off the panel's edges.
    QVERIFY2(x.lower < ticks.firstKey() && x.upper > ticks.lastKey(), "the x range does not fit the years");
  }

  void PutsTheLegendWhereItCoversTheFewestMarkers_data() {
    QTest::addColumn<QList<double>>("salaries");
    QTest::addColumn<int>("corner");
    // Rising salaries run from bottom left to top right and leave the top left corner free;
    // falling ones leave the top right free.
    QTest::newRow("rising pay: top left")
        << QList<double>{50000, 52000, 54000, 56000} << int(Qt::AlignTop | Qt::AlignLeft);
    QTest::newRow("falling pay: top right")
        << QList<double>{56000, 54000, 52000, 50000} << int(Qt::AlignTop | Qt::AlignRight);
  }

  void PutsTheLegendWhereItCoversTheFewestMarkers() {
    QFETCH(QList<double>, salaries);
    QFETCH(int, corner);
    Column paid(salaries.begin(), salaries.end());
    const Rendered figure(Report({2015, 2016, 2017, 2018}, paid, {1.0, 1.0, 1.0, 1.0}, {1.0, 4.0, 3.8, 3.7}),
                          "quill margot", "chart_legend_corner.png");
    // The legend is the first element in the lower panel's inset layout, so index 0 gives its
    // corner.
    QCOMPARE(int(figure.chart.lower->insetLayout()->insetAlignment(0)), corner);
    const QRect legend = figure.plot->legend->outerRect();
    for (std::size_t i = 0; i < paid.size(); ++i) {
      // The years are consecutive from 2015, so the index added to 2015 is the marker's x: the
      // third salary stands at 2017.
      const QPointF marker = figure.chart.salaries->coordsToPixels(2015.0 + double(i), salaries[int(i)]);
      QVERIFY2(!legend.contains(marker.toPoint()), "the legend covers a salary marker");
    }
  }

  void ShowsTheSalaryLegendFromTheColumnName() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    QCPLegend* legend = figure.plot->legend;
    // The fills and the two percentage lines must stay out of the legend, so a single entry is
    // right although the figure holds more plottables.
    QCOMPARE(legend->itemCount(), 1);
    // The cast gives a null pointer for an entry that stands for no plottable, which the next
    // check turns into a failure.
    auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(0));
    QVERIFY2(item && item->plottable() == figure.chart.salaries, "the legend's entry is not the salary line");
    QCOMPARE(item->plottable()->name(), QString("salary_paid"));
    QVERIFY2(figure.chart.lower->rect().contains(legend->outerRect()), "the legend is not in the lower panel");
  }

  // Each range must reach past its data on both sides but by a limited margin: less than 1
  // percentage point around -1 to 4, and less than 1000 around 50000 to 54615.
  void FitsBothPanelsToTheirData() {
    const Rendered figure(CrossingReport(), "quill margot", "chart_crossing.png");
    const QCPRange upper = figure.chart.upper->axis(QCPAxis::atLeft)->range();
    const QCPRange lower = figure.chart.lower->axis(QCPAxis::atLeft)->range();
    QVERIFY2(upper.lower < -1.0 && upper.lower > -2.0 && upper.upper > 4.0 && upper.upper < 5.0,
             qPrintable(QString("upper y range %1..%2 does not fit -1..4").arg(upper.lower).arg(upper.upper)));
    QVERIFY2(lower.lower < 50000 && lower.lower > 49000 && lower.upper > 54615 && lower.upper < 55615,
             qPrintable(QString("lower y range %1..%2 does not fit the salaries").arg(lower.lower).arg(lower.upper)));
  }

  // A fill needs two neighbouring years, so a single one leaves both fill lists empty and the
  // picture free of red and green.
  void DrawsOneMarkerAndNoFillForOneYear() {
    const Rendered figure(Report({2020}, {61000}, {1.8}, {1.8}), "one year", "chart_one_year.png");
    QVERIFY2(figure.chart.green_fills.empty() && figure.chart.red_fills.empty(), "a single year has fill regions");
    QCOMPARE(figure.CountColour(kGreen) + figure.CountColour(kRed), 0);

    // Cuts off the panel's border, where axis lines and tick marks would otherwise be examined
    // too.
    const QRect panel = figure.chart.lower->rect().adjusted(kEdgeInset, kEdgeInset, -kEdgeInset, -kEdgeInset);
    // Left out of the search below, since a blue sample beside the legend's text would stretch the
    // box found around the marker.
    const QRect legend = figure.plot->legend->outerRect();
    // Grows into the bounding box of the blue pixels. If there are none it stays empty, contains
    // no point and fails the check below.
    QRect blue;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
      for (int x = panel.left(); x <= panel.right(); ++x)
        if (!legend.contains(x, y) && figure.image.pixelColor(x, y) == kBlue) blue |= QRect(x, y, 1, 1);
    const QPoint marker(qRound(figure.chart.lower->axis(QCPAxis::atBottom)->coordToPixel(2020)),
                        qRound(figure.chart.lower->axis(QCPAxis::atLeft)->coordToPixel(61000)));
    // The box must hold the expected position and be at most 12 pixels wide and high, so a stray
    // line or a second marker fails by its extent.
    QVERIFY2(blue.contains(marker) && blue.width() <= kEdgeInset && blue.height() <= kEdgeInset,
             qPrintable(QString("blue in the lower panel spans %1x%2 at (%3, %4), expected one marker at (%5, %6)")
                            .arg(blue.width())
                            .arg(blue.height())
                            .arg(blue.x())
                            .arg(blue.y())
                            .arg(marker.x())
                            .arg(marker.y())));

    // With one year the percentage lines have nothing to join and the upper panel has no markers,
    // so its inside must be plain white.
    const QRect upper = figure.chart.upper->rect().adjusted(kEdgeInset, kEdgeInset, -kEdgeInset, -kEdgeInset);
    for (int y = upper.top(); y <= upper.bottom(); ++y)
      for (int x = upper.left(); x <= upper.right(); ++x)
        if (figure.image.pixelColor(x, y) != kWhite)
          QFAIL(qPrintable(QString("the upper panel shows something at (%1, %2)").arg(x).arg(y)));
  }
};

// Supplies main with a QApplication, which widgets need, and runs the private slots. The moc
// include after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(ChartRenderTest)
#include "chart_render_test.moc"
