// SPDX-License-Identifier: MIT
// The windows on a screen of twice the usual density (QT_SCALE_FACTOR=2, set before Qt starts):
// the search window keeps its layout and the chart is drawn at the screen's density, not scaled
// up from a picture at half of it. Both pictures are kept in the test artifacts.
#include <sstream>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <qcustomplot.h>

#include "app/application.h"
#include "app/file_locations.h"
#include "report/figure_window.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"

namespace parvane {
namespace {

constexpr qreal kScale = 2;
// More people than the list's twelve lines, so the scroll bar has a range to show.
constexpr int kPeople = 30;

struct Folder {
  Folder() {
    testing::SheetRows rows;
    for (int person = 0; person < kPeople; ++person) {
      rows.push_back({"MINISTRY", "FENWICK", "PERSON" + std::to_string(person), "Analyst", 50000.0 + person, 0, 2020});
    }
    testing::WriteXlsx(files.Salaries_File, rows);
    testing::WriteXls(files.Inflation_CPI_File, testing::CpiRows({{2020, 1.2}}));
  }
  testing::TempDir folder;
  FileLocations files = FileLocations::In(folder.path());
};

QWidget* SearchScrollBar(QWidget& window) {
  for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
    if (bar->parentWidget() == &window) return bar;
  }
  return nullptr;
}

QString Describe(const QRect& rect) {
  return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Saves the picture and checks it holds kScale device pixels per logical pixel of `widget`.
void CheckPicture(QWidget* widget, const QPixmap& picture, const char* file_name) {
  const std::string path = testing::ArtifactPath(file_name).string();
  QVERIFY2(picture.save(QString::fromStdString(path)), path.c_str());
  QCOMPARE(picture.devicePixelRatio(), kScale);
  QCOMPARE(picture.size(), widget->size() * kScale);
}

// A picture drawn at half the density and scaled up repeats each pixel in a 2×2 block; one drawn
// at the density has edges that fall inside blocks. Counts the blocks that are not one colour.
int MixedBlocks(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  int mixed = 0;
  for (int y = 0; y + 1 < pixels.height(); y += 2) {
    for (int x = 0; x + 1 < pixels.width(); x += 2) {
      const QRgb corner = pixels.pixel(x, y);
      mixed +=
          pixels.pixel(x + 1, y) != corner || pixels.pixel(x, y + 1) != corner || pixels.pixel(x + 1, y + 1) != corner;
    }
  }
  return mixed;
}

}  // namespace

class HighDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void searchWindowKeepsItsLayout_data() {
    QTest::addColumn<QString>("widget");
    QTest::newRow("search entry") << "entry";
    QTest::newRow("result list") << "list";
    QTest::newRow("scroll bar") << "scroll bar";
  }

  void searchWindowKeepsItsLayout() {
    QFETCH(QString, widget);
    Folder folder;
    QWidget window;
    std::ostringstream trace;
    std::ostringstream errors;
    Application application(window, folder.files, trace, errors);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), kScale);

    auto* entry = window.findChild<QLineEdit*>();
    auto* list = window.findChild<QListView*>();
    QWidget* bar = SearchScrollBar(window);
    QVERIFY(entry && list && bar);
    entry->setText("fenwick");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(list->model()->rowCount(), kPeople);
    QVERIFY2(static_cast<QScrollBar*>(bar)->maximum() > 0, "the scroll bar has nothing to scroll");
    QApplication::processEvents();

    QWidget* checked = widget == "entry" ? static_cast<QWidget*>(entry) : widget == "list" ? list : bar;
    const QRect place(checked->mapTo(&window, QPoint(0, 0)), checked->size());
    QVERIFY2(checked->isVisible(), qPrintable(widget + " is not shown"));
    QVERIFY2(window.rect().contains(place),
             qPrintable(widget + " at " + Describe(place) + " reaches outside the window " + Describe(window.rect())));
    // Nothing clipped: each widget has at least the room its contents need.
    const QSize needed = checked->minimumSizeHint().expandedTo(QSize(1, 1));
    QVERIFY2(place.width() >= needed.width() && place.height() >= needed.height(),
             qPrintable(widget + " is " + Describe(place) + ", smaller than it needs: " +
                        QString::number(needed.width()) + "x" + QString::number(needed.height())));
    if (checked == list) {
      QVERIFY2(list->height() >= 12 * list->fontMetrics().lineSpacing(), "the list shows fewer than twelve lines");
    }
    if (checked == bar) {
      const QRect list_place(list->mapTo(&window, QPoint(0, 0)), list->size());
      QVERIFY2(place.left() >= list_place.right(),
               qPrintable("the scroll bar " + Describe(place) + " is not right of the list " + Describe(list_place)));
    }
    CheckPicture(&window, window.grab(), "high_dpi_search_window.png");
  }

  void chartIsDrawnAtTheScreensDensity() {
    using Column = std::vector<CellValue>;
    const Table report("Output/data.xls", {"salary_paid", "year", "CPI", "salary_change"},
                       {Column{50000, 52000, 53560, 53560}, Column{2015, 2016, 2017, 2018}, Column{1.0, 1.5, 2.0, 2.5},
                        Column{1.0, 4.0, 3.0, 0.0}});
    QPointer<FigureWindow> figure(
        qobject_cast<FigureWindow*>(OpenChartWindow(report, "MARGOT QUILLFEATHER", "Output")));
    QVERIFY(figure);
    QVERIFY(QTest::qWaitForWindowExposed(figure));
    figure->plot()->replot();
    QCOMPARE(figure->devicePixelRatio(), kScale);
    QCOMPARE(figure->plot()->bufferDevicePixelRatio(), kScale);

    CheckPicture(figure, figure->grab(), "high_dpi_chart_window.png");
    if (QTest::currentTestFailed()) return;
    const QRect plot_place(figure->plot()->mapTo(figure, QPoint(0, 0)), figure->plot()->size());
    QVERIFY2(figure->rect().contains(plot_place),
             qPrintable("the figure " + Describe(plot_place) + " reaches outside its window"));
    const QImage plot = figure->plot()->grab().toImage();
    QCOMPARE(plot.size(), figure->plot()->size() * kScale);
    // Lines, glyphs and fills' edges of a whole chart give thousands; a scaled-up picture none.
    QVERIFY2(MixedBlocks(plot) > 1000,
             qPrintable(QString("the chart looks scaled up from half the density: only %1 mixed 2x2 blocks")
                            .arg(MixedBlocks(plot))));
    figure->close();
  }
};

}  // namespace parvane

int main(int argc, char** argv) {
  // Before the application exists: the scale is fixed when Qt starts.
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  parvane::HighDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_dpi_test.moc"
