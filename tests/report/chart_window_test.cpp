// SPDX-License-Identifier: MIT
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <qcustomplot.h>

#include "report/chart_warm_up.h"
#include "report/figure_toolbar.h"
#include "report/figure_window.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

using parvane::CellValue;
using parvane::ChartView;
using parvane::FigureWindow;
using parvane::FileError;
using Column = std::vector<CellValue>;

// Lets QVariant carry a Table, which the "report" column of the refusal test relies on. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(parvane::Table)

namespace {

// No test writes here: the tests that save use a TempDir or an artifact path, and the Ctrl+S row
// rejects its dialog.
const QString kSaveFolder = "/home/someone/Output";
// One notch of a mouse wheel, as Qt reports it.
constexpr int kWheelNotch = 120;

// Only the years and CPI vary. Both need four values to line up with the fixed columns, whose
// changes follow the salaries: 50000 to 52000 is 4 %, 52000 to 53560 is 3 %, then 0 %. The first
// year has no year before it, so its 1.0 is simply given.
parvane::Table Report(Column years, Column cpis) {
  const Column changes = {1.0, 4.0, 3.0, 0.0};
  return parvane::Table("Output/data.xls", {"salary_paid", "year", "CPI", "salary_change"},
                        {Column{50000, 52000, 53560, 53560}, std::move(years), std::move(cpis), changes});
}

parvane::Table GoodReport() { return Report({2015, 2016, 2017, 2018}, {1.0, 1.5, 2.0, 2.5}); }

// Years with a gap between 2016 and 2019, where no year is within half a year of the cursor.
parvane::Table GapReport() {
  // The drop from 66000 to 59400 is exactly 10 %, while the last change stays an unrounded
  // quotient, about 1.6385, so that the readout has to do the rounding.
  return parvane::Table("Output/data.xls", {"salary_paid", "year", "CPI", "salary_change"},
                        {Column{66000, 59400, 61000.5, 62000}, Column{2015, 2016, 2019, 2020},
                         Column{1.2, 1.4, "", 2.0}, Column{1.2, -10, "", (62000 - 61000.5) / 61000.5 * 100}});
}

// Hidden windows count too, and so does a closed one whose deferred deletion has not yet run. The
// count is therefore useful as a difference between two moments rather than as an absolute number.
int OpenFigures() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) count += qobject_cast<FigureWindow*>(widget) != nullptr;
  return count;
}

QString Describe(const ChartView& view) {
  return QString("x %1..%2, upper y %3..%4, lower y %5..%6")
      .arg(view.x.lower)
      .arg(view.x.upper)
      .arg(view.upper_y.lower)
      .arg(view.upper_y.upper)
      .arg(view.lower_y.lower)
      .arg(view.lower_y.upper);
}

// In the plot's own pixels, so the result can be passed straight to the mouse and wheel helpers as
// a point inside the panel.
QPoint Centre(QCPAxisRect* rect) { return rect->rect().center(); }

// What a poppler tool printed; an empty text when it could not be run.
QString Poppler(const QString& tool, const QStringList& arguments) {
  // A tool that cannot start, runs longer than 60 seconds, crashes or exits with a non-zero code
  // ends in the same warning and empty text. The helper does not fail the test itself; the
  // caller's check on the missing output does.
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    qWarning("%s did not run (scripts/install-deps installs poppler-utils): %s", qPrintable(tool),
             qPrintable(process.errorString() + " " + QString::fromLocal8Bit(process.readAllStandardError())));
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The colon is part of the match, so that "Pages" cannot be confused with "Page size" or another
// field sharing its beginning. A line such as "Pages:      1" loses the name and colon, then its
// padding, and gives "1". An unknown field, or a tool that did not run, gives an empty text.
QString PdfInfo(const QString& pdf, const QString& field) {
  for (const QString& line : Poppler("pdfinfo", {pdf}).split('\n')) {
    if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed();
  }
  return {};
}

// Where anything but white was drawn.
QRect DrawnArea(const QImage& image) {
  // Starts as a null rectangle and grows by union with each coloured pixel, ending as the smallest
  // box around them all; an all-white image leaves it null. The conversion to RGB32 gives every
  // pixel full alpha, as qRgb does, so that comparing whole pixel values compares only colours.
  QRect drawn;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if (rgb.pixel(x, y) != qRgb(255, 255, 255)) drawn |= QRect(x, y, 1, 1);
  return drawn;
}

// Positive notches turn the wheel away from the user, which zooms in; two notches send an angle of
// 240. The event is delivered before sendEvent returns, so it can live on the stack, and
// processEvents then lets queued work run before the caller reads the view.
void Wheel(QCustomPlot* plot, QPoint at, int notches) {
  QWheelEvent event(at, plot->mapToGlobal(at), QPoint(), QPoint(0, notches * kWheelNotch), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot, &event);
  QApplication::processEvents();
}

// The left button stays down through both moves, and the stop halfway gives the plot a drag in
// progress, not just a jump to the end. What the drag does depends on the toolbar's mode: in Pan
// it shifts the axes, in Zoom it draws a rectangle.
void Drag(QCustomPlot* plot, QPoint from, QPoint to) {
  QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(plot, (from + to) / 2);
  QTest::mouseMove(plot, to);
  QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, to);
  QApplication::processEvents();
}

// An open figure window, closed and deleted at scope end.
struct OpenWindow {
  // Turns null by itself when the window is deleted, which happens when a test closes it with a
  // key. The destructor and the tests rely on that to tell a deleted window from a live one.
  QPointer<FigureWindow> window;

  explicit OpenWindow(const QString& name, const QString& save_folder = kSaveFolder,
                      const parvane::Table& report = GoodReport(),
                      const std::optional<parvane::VerdictLine>& verdict = std::nullopt)
      : window(qobject_cast<FigureWindow*>(parvane::OpenChartWindow(report, name, save_folder, verdict))) {
    // A constructor cannot leave the calling test as QVERIFY would, so a window that fails to open
    // ends the whole run. The replot that follows brings the layout up to date, so that the
    // panels' rectangles and pixel conversions are valid before a test aims the mouse.
    if (!window || !QTest::qWaitForWindowExposed(window)) qFatal("the figure window did not open");
    window->plot()->replot();
  }
  // Closing only schedules the deletion, and processEvents does not carry out deferred deletions
  // when no event loop is running. Sending those events explicitly removes the window now, so it
  // cannot linger into the next test's window count.
  ~OpenWindow() {
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Searches by object name through all descendants and gives null when there is no match.
  QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
  ChartView View() const { return parvane::CurrentView(window->chart()); }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot of the same name. The first two slots depend on that order, because the
// window number keeps counting through the run: a test that opened a figure ahead of them would
// shift the expected titles. Tests that open windows without OpenWindow must close them and send
// the deferred deletions themselves.
class ChartWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs first, before the numbering below: the chart drawn ahead of a run's first is no figure.
  void AChartDrawnAheadLeavesNoWindowAndTakesNoNumber() {
    // Checks only that no top-level widget of any kind is left. That no number was used up shows
    // in the next test, whose first window must be Figure 1.
    parvane::WarmUpChartDrawing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "drawing a chart ahead left a window");
  }

  // Figures are numbered from the start of the run.
  void NumbersEachNewWindowAndTitlesItsPerson() {
    // Opened without OpenWindow because the closing itself is under test. A QPointer becomes null
    // only on deletion, so it tells a deleted window from one that was merely hidden.
    QPointer<QWidget> first = parvane::OpenChartWindow(GoodReport(), "quill margot", kSaveFolder);
    QPointer<QWidget> second = parvane::OpenChartWindow(GoodReport(), "ada byron", kSaveFolder);
    QCOMPARE(first->windowTitle(), QString("Figure 1 — quill margot"));
    QCOMPARE(second->windowTitle(), QString("Figure 2 — ada byron"));
    QCOMPARE(qobject_cast<FigureWindow*>(first.data())->chart().title->text(),
             QString("quill margot's Salary Change VS Inflation (% Change in CPI)"));
    QCOMPARE(qobject_cast<FigureWindow*>(second.data())->chart().title->text(),
             QString("ada byron's Salary Change VS Inflation (% Change in CPI)"));
    for (QWidget* window : {first.data(), second.data()}) {
      QVERIFY2(window->isWindow() && window->isVisible(), "the figure is not a shown top-level window");
      QVERIFY2(window->testAttribute(Qt::WA_DeleteOnClose), "the figure is not deleted on close");
      QVERIFY2(!window->testAttribute(Qt::WA_QuitOnClose), "the figure keeps the program alive");
      QVERIFY2(window->testAttribute(Qt::WA_ShowWithoutActivating), "the figure takes the keyboard when shown");
      // The size is promised for the plot, not for the window, which also has to make room for the
      // toolbar.
      QCOMPARE(qobject_cast<FigureWindow*>(window)->plot()->size(),
               QSize(parvane::kFigureWidth, parvane::kFigureHeight));
    }
    // The two are closed one at a time to show that deleting one figure leaves the other alone.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(first.isNull() && !second.isNull(), "closing the first figure did not delete it alone");
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(second.isNull(), "closing the second figure did not delete it");
  }

  void RefusesReportsItCannotChart_data() {
    QTest::addColumn<parvane::Table>("report");
    QTest::addColumn<QString>("problem");
    // All four headings are present with empty columns, so the missing rows are the only thing
    // left to object to.
    QTest::newRow("no rows") << parvane::Table("Output/data.xls", {"salary_paid", "year", "CPI", "salary_change"},
                                               {{}, {}, {}, {}})
                             << "the report has no rows to chart";
    // The text stands in the second CPI cell while every other cell is valid, and the message has
    // to quote the offending value.
    QTest::newRow("CPI not a number") << Report({2015, 2016, 2017, 2018}, {1.0, "abc", 2.0, 2.5})
                                      << "'abc' is not a number";
  }

  void RefusesReportsItCannotChart() {
    QFETCH(parvane::Table, report);
    QFETCH(QString, problem);
    // Compared again after the refusal: the exception must not leave a window behind, not even a
    // hidden one. An exception of another type is not caught here and fails the test.
    const int before = OpenFigures();
    try {
      parvane::OpenChartWindow(report, "nobody", kSaveFolder);
      QFAIL("a report that cannot be charted opened a window");
    } catch (const FileError& error) {
      QCOMPARE(error.kind(), FileError::Kind::Content);
      QCOMPARE(QString::fromStdString(error.problem()), problem);
    }
    QCOMPARE(OpenFigures(), before);
  }

  void CarriesTheVerdictIntoTheFigure() {
    const QString text = "From 2015 to 2018: salary +7.1 %, prices +6.1 %: 1.0 % more buying power than in 2015";
    QPointer<QWidget> window =
        parvane::OpenChartWindow(GoodReport(), "quill margot", kSaveFolder,
                                 parvane::VerdictLine{text.toStdString(), parvane::VerdictTone::Grew});
    auto* figure = qobject_cast<FigureWindow*>(window.data());
    // Ends the test before a missing label could be dereferenced below.
    QVERIFY2(figure && figure->chart().verdict, "the figure window has no verdict line");
    QCOMPARE(figure->chart().verdict->text(), text);
    QCOMPARE(figure->chart().verdict->textColor(), parvane::VerdictColour(parvane::VerdictTone::Grew));
    // The verdict is painted inside the plot, where assistive tools cannot read it, so the same
    // words have to be in the widget's description.
    QCOMPARE(figure->plot()->accessibleDescription(), text);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A line under the title longer than the figure is wide is drawn cut short, whole in the plot's
  // description, and leaves the window at the figure's width.
  void KeepsTheFiguresWidthUnderALongLine() {
    const QString verdict = "From 2015 to 2018: salary +7.1 %, prices +6.1 %: 1.0 % more buying power than in 2015";
    const QString job =
        "Principal Senior Strategic Infrastructure Asset Management and Capital Planning Adviser at "
        "Quillmarsh Regional Water, Wastewater and Coastal Flood Defence Authority";
    const QString peers =
        "Others as " + job + ", 2015 to 2018: median +6.0 % (14 people), against +7.1 % for QUILL MARGOT";
    parvane::VerdictLine line{verdict.toStdString(), parvane::VerdictTone::Grew};
    line.peers = peers.toStdString();
    OpenWindow open("QUILL MARGOT", kSaveFolder, GoodReport(), line);
    // Guards the test's premise. With a narrower font the line might fit, and the checks below
    // would then pass without any cutting.
    QVERIFY2(QFontMetrics(open.window->chart().peers->font()).horizontalAdvance(peers) > parvane::kFigureWidth,
             "the line is not longer than the figure is wide");
    QCOMPARE(open.window->plot()->size(), QSize(parvane::kFigureWidth, parvane::kFigureHeight));
    // The label keeps its whole text, so the shortening has to happen while drawing and not by
    // changing the stored words.
    QCOMPARE(open.window->chart().peers->text(), peers);
    QCOMPARE(open.window->plot()->accessibleDescription(), verdict + "\n" + peers);
    // Kept as a picture to look at; no check below reads it.
    open.window->plot()->savePng(
        QString::fromStdString(parvane::testing::ArtifactPath("chart_long_line.png").string()));

    // A PDF page measures text wider than the screen: the line is cut to the page there too.
    const parvane::testing::TempDir folder;
    const QString pdf = QString::fromStdString((folder / "long line.pdf").string());
    parvane::SaveFigure(*open.window->plot(), pdf, open.window->chart().title->text());
    // Captures the left edge, the top edge, the right edge and the word itself; the bottom edge is
    // matched but not kept.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QString line_top;
    QStringList on_line;
    // The word "Others" fixes the line's top edge, and later words belong to the line when their
    // top edge is the same text. Words ahead of it are skipped because line_top is still empty.
    // Coordinates are in points, and 720 is the page's width: 10 inches of 72 points.
    for (const QRegularExpressionMatch& found : word.globalMatch(Poppler("pdftotext", {"-bbox", pdf, "-"}))) {
      if (found.captured(4) == "Others") line_top = found.captured(2);
      if (line_top.isEmpty() || found.captured(2) != line_top) continue;
      on_line << found.captured(4);
      QVERIFY2(found.captured(1).toDouble() >= 0 && found.captured(3).toDouble() <= 720,
               qPrintable("the PDF's line runs off the page at " + found.captured(4)));
    }
    QVERIFY2(!on_line.isEmpty(), "no line beginning with Others lies on the PDF's page");
    // This word stands near the end of the full line, after the long job title, so its absence
    // shows that the end was cut off.
    QVERIFY2(!on_line.contains("against"), qPrintable("the PDF's line is not cut: " + on_line.join(' ')));
  }

  void OffersTheSixNavigationActions() {
    const OpenWindow figure("quill margot");
    for (const char* name : {"Home", "Back", "Forward", "Pan", "Zoom", "Save"}) {
      QAction* action = figure.Action(name);
      QVERIFY2(action, qPrintable(QString("no action named %1").arg(name)));
      // Gives null for an action that is not on this toolbar, so the check covers the action's
      // placement as well as its existence.
      QWidget* button = figure.window->toolbar()->widgetForAction(action);
      QVERIFY2(button && button->accessibleName() == name, qPrintable(QString("no button for %1").arg(name)));
    }
    QVERIFY2(figure.Action("Pan")->isChecked() && !figure.Action("Zoom")->isChecked(), "Pan is not the default mode");
    QVERIFY2(!figure.Action("Back")->isEnabled() && !figure.Action("Forward")->isEnabled(),
             "a fresh figure has a view history");
    QVERIFY2(figure.window->plot()->interactions().testFlag(QCP::iRangeDrag) &&
                 figure.window->plot()->interactions().testFlag(QCP::iRangeZoom) &&
                 !figure.window->plot()->interactions().testFlag(QCP::iSelectPlottables),
             "the figure does not pan and zoom, or selects plottables");
  }

  void HomeBackAndForwardWalkTheViewHistory() {
    const OpenWindow figure("quill margot");
    const ChartView home = figure.window->chart().home;
    QVERIFY2(figure.View() == home, qPrintable("a new figure shows " + Describe(figure.View())));

    // With the pointer over the lower panel, the wheel has to narrow both the x range and that
    // panel's y range.
    Wheel(figure.window->plot(), Centre(figure.window->chart().lower), 2);
    const ChartView zoomed = figure.View();
    QVERIFY2(zoomed.x.size() < home.x.size() && zoomed.lower_y.size() < home.lower_y.size(),
             qPrintable("the wheel did not zoom in: " + Describe(zoomed)));

    // Home adds a step to the history and does not rewind it. The history is now home, zoomed,
    // home, with the last one shown, so Back gives the zoomed view and Forward gives home again.
    figure.Action("Home")->trigger();
    QVERIFY2(figure.View() == home, qPrintable("Home shows " + Describe(figure.View())));
    figure.Action("Back")->trigger();
    QVERIFY2(figure.View() == zoomed, qPrintable("Back shows " + Describe(figure.View())));
    QVERIFY2(figure.Action("Forward")->isEnabled(), "Forward is off after going back");
    figure.Action("Forward")->trigger();
    QVERIFY2(figure.View() == home, qPrintable("Forward shows " + Describe(figure.View())));
    // Two steps back lead from the third entry through the zoomed view to the first. That entry
    // looks the same as the third, so the disabled Back action is what proves the start was
    // reached.
    figure.Action("Back")->trigger();
    figure.Action("Back")->trigger();
    QVERIFY2(figure.View() == home && !figure.Action("Back")->isEnabled(),
             qPrintable("the start of the history shows " + Describe(figure.View())));
  }

  void DragPansOrZoomsToARectangle() {
    const OpenWindow figure("quill margot");
    QCustomPlot* plot = figure.window->plot();
    const ChartView home = figure.View();
    const QPoint centre = Centre(figure.window->chart().lower);

    // The content follows the pointer, so dragging 100 pixels left brings later years into view:
    // the lower bound rises while the range keeps its width.
    Drag(plot, centre, centre + QPoint(-100, 0));
    const ChartView panned = figure.View();
    QVERIFY2(panned.x.lower > home.x.lower && qFuzzyCompare(panned.x.size(), home.x.size()),
             qPrintable("dragging left in Pan mode shows " + Describe(panned)));
    QVERIFY2(figure.Action("Back")->isEnabled(), "a pan is not in the view history");

    figure.Action("Zoom")->trigger();
    QCOMPARE(plot->selectionRectMode(), QCP::srmZoom);
    // The rectangle is 200 by 100 pixels. Its sides become the new ranges, so both shrink to less
    // than half as long as the panel is more than 400 pixels wide and 200 high.
    Drag(plot, centre - QPoint(100, 50), centre + QPoint(100, 50));
    const ChartView zoomed = figure.View();
    QVERIFY2(zoomed.x.size() < panned.x.size() / 2 && zoomed.lower_y.size() < panned.lower_y.size() / 2,
             qPrintable("dragging a rectangle in Zoom mode shows " + Describe(zoomed)));

    // Must return to the panned view and not to home, which shows that the pan and the zoom are
    // separate steps.
    figure.Action("Back")->trigger();
    QVERIFY2(figure.View() == panned, qPrintable("Back after the zoom shows " + Describe(figure.View())));
  }

  void ShowsTheCoordinatesUnderTheCursor() {
    const OpenWindow figure("quill margot", kSaveFolder, GapReport());
    QCPAxisRect* lower = figure.window->chart().lower;
    // 2017.4 lies 1.4 years from 2016 and 1.6 from 2019, too far from either for a year's readout,
    // so plain coordinates appear. The position is rounded to a whole pixel, which is why the
    // expected text is worked out from that pixel and not from 2017.4.
    const QPoint at(qRound(lower->axis(QCPAxis::atBottom)->coordToPixel(2017.4)), Centre(lower).y() + 11);
    QTest::mouseMove(figure.window->plot(), at);
    const QString expected = QString("x=%1 y=%2")
                                 .arg(lower->axis(QCPAxis::atBottom)->pixelToCoord(at.x()), 0, 'g', 6)
                                 .arg(lower->axis(QCPAxis::atLeft)->pixelToCoord(at.y()), 0, 'g', 6);
    QCOMPARE(figure.window->toolbar()->coordinates()->text(), expected);
    // The title is part of the plot but lies outside both panels, where there are no coordinates
    // to show.
    QTest::mouseMove(figure.window->plot(), figure.window->chart().title->rect().center());
    QCOMPARE(figure.window->toolbar()->coordinates()->text(), QString());

    // Brings the text back first; otherwise the last check would find it already cleared by the
    // move to the title and prove nothing about leaving the plot.
    QTest::mouseMove(figure.window->plot(), at);
    QCOMPARE(figure.window->toolbar()->coordinates()->text(), expected);
    QTest::mouseMove(figure.window->toolbar(), figure.window->toolbar()->rect().center());
    QVERIFY2(!figure.window->plot()->underMouse(), "the pointer did not leave the figure");
    QCOMPARE(figure.window->toolbar()->coordinates()->text(), QString());
  }

  void KeysSaveAndClose_data() {
    QTest::addColumn<QKeyCombination>("key");
    // True expects a Save dialog and a window that stays open; false expects no dialog and a
    // deleted window.
    QTest::addColumn<bool>("saves");
    QTest::newRow("Ctrl+S opens Save") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << true;
    QTest::newRow("Ctrl+W closes") << QKeyCombination(Qt::ControlModifier, Qt::Key_W) << false;
    QTest::newRow("Escape closes") << QKeyCombination(Qt::NoModifier, Qt::Key_Escape) << false;
  }

  void KeysSaveAndClose() {
    QFETCH(QKeyCombination, key);
    QFETCH(bool, saves);
    const OpenWindow figure("quill margot");
    // The figure is shown without being activated, and shortcuts reach only an active window, so
    // the test has to activate it and wait.
    figure.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(figure.window));
    bool save_offered = false;
    // Scheduled before the key is pressed, because the key click does not return while the modal
    // dialog is open. The timer fires inside the dialog's own event loop, and rejecting the dialog
    // means nothing is saved.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        save_offered = true;
        dialog->reject();
      }
    });
    QTest::keyClick(figure.window->plot(), key.key(), key.keyboardModifiers());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(save_offered, saves);
    QCOMPARE(figure.window.isNull(), !saves);
  }

  void ShowsTheYearUnderTheCursor_data() {
    QTest::addColumn<bool>("upper");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("readout");
    // clang-format off
    QTest::newRow("lower panel, on a year") << false << 2016.0 << "2016 · salary 59,400 · salary change -10.0 % · CPI +1.4 %";
    // 2015.3 is 0.3 years from 2015, within the half year that counts as being on a year.
    QTest::newRow("upper panel, near a year") << true << 2015.3 << "2015 · salary 66,000 · salary change +1.2 % · CPI +1.2 %";
    // The salary keeps its fraction and gains a thousands separator, while the row's empty cells
    // are named as blank and not shown as zero.
    QTest::newRow("a year with blank cells") << false << 2018.7 << "2019 · salary 61,000.5 · salary change blank · CPI blank";
    // The cursor is past the last year but only 0.2 away, so 2020 still answers. Its stored change
    // of about 1.6385 has to appear as +1.6.
    QTest::newRow("a long fraction to one decimal") << true << 2020.2
                                                    << "2020 · salary 62,000 · salary change +1.6 % · CPI +2.0 %";
    // clang-format on
  }

  void ShowsTheYearUnderTheCursor() {
    QFETCH(bool, upper);
    QFETCH(double, x);
    QFETCH(QString, readout);
    const OpenWindow figure("quill margot", kSaveFolder, GapReport());
    QCPAxisRect* rect = upper ? figure.window->chart().upper : figure.window->chart().lower;
    // Rounding to a whole pixel moves the cursor slightly off x, which the half-year reach
    // absorbs.
    const QPoint at(qRound(rect->axis(QCPAxis::atBottom)->coordToPixel(x)), Centre(rect).y());
    QTest::mouseMove(figure.window->plot(), at);
    QCOMPARE(figure.window->toolbar()->coordinates()->text(), readout);
  }

  void SavesPngAndPdfAtTheFigureSize() {
    const OpenWindow figure("quill margot");
    const parvane::testing::TempDir folder;
    const QString png = QString::fromStdString((folder / "quill margot.png").string());
    const QString pdf = QString::fromStdString((folder / "quill margot.pdf").string());
    const QString title = figure.window->chart().title->text();
    parvane::SaveFigure(*figure.window->plot(), png, title);
    parvane::SaveFigure(*figure.window->plot(), pdf, title);
    const QImage png_image(png);
    QCOMPARE(png_image.size(), QSize(parvane::kFigureWidth, parvane::kFigureHeight));

    // 720 by 504 points is 10 by 7 inches, which at 100 dots per inch makes 1000 by 700 pixels,
    // the size of the figure.
    QCOMPARE(PdfInfo(pdf, "Page size"), QString("720 x 504 pts"));
    QCOMPARE(PdfInfo(pdf, "Pages"), QString("1"));
    // The legend's entry is measured on the screen and drawn on the page at 100 dots per inch, as
    // the figure is laid out, clipped to the entry's box: the word's box must lie inside it.
    const QRect entry = figure.window->plot()->legend->item(0)->outerRect();
    const QRegularExpressionMatch word =
        QRegularExpression(
            R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">salary_paid</word>)re")
            .match(Poppler("pdftotext", {"-bbox", pdf, "-"}));
    QVERIFY2(word.hasMatch(), "the PDF holds no word salary_paid");
    // A point is 1/72 inch, so a word ending at 72 points ends at pixel 100. QRect::right() is the
    // last pixel inside the box, hence the added 1 to reach its true edge.
    const double points_to_pixels = 100.0 / 72;
    QVERIFY2(word.captured(2).toDouble() * points_to_pixels <= entry.right() + 1,
             qPrintable(QString("the PDF's legend cuts its text: the word ends at %1 px, its entry at %2 px")
                            .arg(word.captured(2).toDouble() * points_to_pixels)
                            .arg(entry.right() + 1)));
    QCOMPARE(PdfInfo(pdf, "Title"), QString("quill margot's Salary Change VS Inflation (% Change in CPI)"));
    // At 100 dots per inch the page shows the figure as the PNG does: drawn to the same edges.
    const QString page = QString::fromStdString((folder / "page").string());
    // With -singlefile the tool adds no page number, so the output is the given name plus ".png".
    // If it fails, the image loads as null and the size check below catches it.
    Poppler("pdftoppm", {"-r", "100", "-singlefile", "-png", pdf, page});
    const QImage page_image(page + ".png");
    QCOMPARE(page_image.size(), QSize(parvane::kFigureWidth, parvane::kFigureHeight));
    const QRect drawn_png = DrawnArea(png_image);
    const QRect drawn_pdf = DrawnArea(page_image);
    // Each side is positive where the PDF's drawing starts inside the PNG's and negative where it
    // reaches beyond; right and bottom are subtracted the other way round to keep that sign. Left
    // edges of 12 in the PDF and 10 in the PNG give 2.
    const QMargins apart(drawn_pdf.left() - drawn_png.left(), drawn_pdf.top() - drawn_png.top(),
                         drawn_png.right() - drawn_pdf.right(), drawn_png.bottom() - drawn_pdf.bottom());
    const auto corners = [](const QRect& r) {
      return QString("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    for (int edge : {apart.left(), apart.top(), apart.right(), apart.bottom()}) {
      // Two different renderers smooth lines and letters differently, so the edges may differ by
      // up to 3 pixels either way.
      QVERIFY2(std::abs(edge) <= 3,
               qPrintable("the PDF page is drawn over " + corners(drawn_pdf) + ", the PNG over " + corners(drawn_png)));
    }

    // The folder "missing" is never created, so the write has to fail, and the error must carry
    // the path that was asked for.
    const QString nowhere = QString::fromStdString((folder / "missing" / "figure.png").string());
    try {
      parvane::SaveFigure(*figure.window->plot(), nowhere, "a title");
      QFAIL("saving into a missing folder reported success");
    } catch (const FileError& error) {
      QCOMPARE(error.kind(), FileError::Kind::Write);
      QCOMPARE(QString::fromStdString(error.file().string()), nowhere);
    }
  }

  void AFigureDrawnSmallerIsSavedAsAtFullSize() {
    const OpenWindow full("quill margot");
    const OpenWindow smaller("quill margot");
    parvane::SetFigureDensity(*smaller.window->plot(), smaller.window->chart(), 0.8);
    // 800 by 560 is 0.8 of 1000 by 700; the toolbar's height is added because it takes its share
    // of the window.
    smaller.window->resize(800, 560 + smaller.window->toolbar()->height());
    QApplication::processEvents();
    const parvane::testing::TempDir folder;
    const QString full_png = QString::fromStdString((folder / "full.png").string());
    const QString smaller_png = QString::fromStdString((folder / "smaller.png").string());
    // Both figures go through the same function, so the images can be compared pixel for pixel.
    parvane::SaveFigureAtFullDensity(*full.window->plot(), full.window->chart(), full_png);
    parvane::SaveFigureAtFullDensity(*smaller.window->plot(), smaller.window->chart(), smaller_png);
    QCOMPARE(QImage(smaller_png).size(), QSize(parvane::kFigureWidth, parvane::kFigureHeight));
    QVERIFY2(QImage(smaller_png) == QImage(full_png), "the figure drawn smaller was saved unlike the full one");
    // Saving at full density must be undone afterwards: the window on screen keeps its 0.8, and
    // its title stays at 9.6 points.
    QCOMPARE(parvane::FigureDensity(*smaller.window->plot()), 0.8);
    QCOMPARE(smaller.window->chart().title->font().pointSizeF(), 12.0 * 0.8);
  }

  void SaveOffersTheSaveFolderAndThePersonsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("saved");
    // clang-format off
    QTest::newRow("plain name") << "quill margot" << "quill margot.png" << "quill margot.png";
    // The dots make the end of the name look like a file suffix, so the dialog offers it without
    // ".png"; the saved file must get the suffix all the same.
    QTest::newRow("name with initials") << "j. r. smith" << "j. r. smith" << "j. r. smith.png";
    // clang-format on
  }

  void SaveOffersTheSaveFolderAndThePersonsName() {
    QFETCH(QString, name);
    QFETCH(QString, offered);
    QFETCH(QString, saved);
    const parvane::testing::TempDir folder;
    const QString save_folder = QString::fromStdString(folder.path().string());
    const OpenWindow figure(name, save_folder);
    // Filled in from inside the dialog. If no dialog appears they stay empty, and the comparisons
    // below fail.
    QString offered_folder;
    QStringList offered_files;
    // The dialog is modal: it is answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      offered_folder = dialog->directory().absolutePath();
      offered_files = dialog->selectedFiles();
      // QFileDialog declares accept() as protected while QDialog has it public. The call is
      // virtual, so the cast still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();
    });
    // Returns only after the dialog has been answered, so the results can be checked straight
    // away.
    figure.Action("Save")->trigger();
    QCOMPARE(offered_folder, save_folder);
    QCOMPARE(offered_files, QStringList{save_folder + "/" + offered});
    QCOMPARE(QImage(save_folder + "/" + saved).size(), QSize(parvane::kFigureWidth, parvane::kFigureHeight));
  }

  void AFailedSaveIsShownInTheWordsTheWindowIsHanded_data() {
    QTest::addColumn<bool>("handed");
    QTest::newRow("words handed") << true;
    QTest::newRow("no words handed: the error's own text") << false;
  }

  void AFailedSaveIsShownInTheWordsTheWindowIsHanded() {
    QFETCH(bool, handed);
    const parvane::testing::TempDir folder;
    // A folder where the figure would go: the dialog's answer is taken, and the save fails.
    std::filesystem::create_directory(folder / "quill margot.png");
    const QString save_folder = QString::fromStdString(folder.path().string());
    const QString target = save_folder + "/quill margot.png";
    // Uses just the file's name and the problem, so its result cannot be mistaken for the error's
    // own text, which gives the full path.
    const parvane::SaveFailureWords words = [](const FileError& error) {
      return "refused " + error.file().filename().string() + ": " + error.problem();
    };
    QPointer<FigureWindow> window =
        qobject_cast<FigureWindow*>(parvane::OpenChartWindow(GoodReport(), "quill margot", save_folder, std::nullopt,
                                                             nullptr, handed ? words : parvane::SaveFailureWords{}));
    QVERIFY(window);
    QString shown;
    // Both are modal: each is answered from the event loop it runs, the message box once it is up.
    std::function<void()> answer_message = [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        box->accept();
      } else {
        QTimer::singleShot(0, answer_message);
      }
    };
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Queued before the dialog is ended, since the message box then blocks in an event loop of
      // its own and only a timer can reach it.
      QTimer::singleShot(0, answer_message);
      // The dialog itself would open the folder rather than accept it.
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    window->findChild<QAction*>("Save")->trigger();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(shown, handed ? QString("refused quill margot.png: a folder has the file's name")
                           : "cannot write " + target + ": a folder has the file's name");
  }

  void SuggestsThePersonsNameInTheSaveFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::newRow("plain name") << "quill margot" << kSaveFolder + "/quill margot";
    // With each slash turned into an underscore the name reads ".._.._etc_passwd"; without its
    // leading dots it becomes the expected "_.._etc_passwd". No separator is left, so the name
    // cannot lead out of the save folder.
    QTest::newRow("folder parts") << "../../etc/passwd" << kSaveFolder + "/_.._etc_passwd";
    QTest::newRow("hidden file") << ".profile" << kSaveFolder + "/profile";
    QTest::newRow("characters some file systems refuse") << "a:b*c?" << kSaveFolder + "/a_b_c_";
    // Nothing is left once the spaces and dots are gone, so a fixed name takes its place and the
    // suggestion does not end in a bare folder.
    QTest::newRow("nothing usable") << " .. " << kSaveFolder + "/figure";
  }

  void SuggestsThePersonsNameInTheSaveFolder() {
    QFETCH(QString, name);
    QFETCH(QString, start);
    // Compares text only, without opening a window. The suggestion carries no suffix.
    QCOMPARE(parvane::SaveDialogStart(kSaveFolder, name), start);
  }
};

// Supplies a main() that creates the QApplication the widgets need. The class is declared in this
// source file, so the meta-object code generated for it has to be included below.
QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
