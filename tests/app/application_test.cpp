// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <QApplication>
#include <QImage>
#include <QVariant>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <memory>
#include <sstream>

#include "app/file_locations.h"
#include "app/people_list_model.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"

namespace parvane {
namespace {

using testing::SheetRows;

SheetRows Salaries() {
  return {
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 50000, 0, 2019},
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 56000, 0, 2020},
      {"AGENCY", "NÚÑEZ", "ÉLODIE", "Clerk", 41000, 0, 2020},
      {"BOARD", "SMITH", "ANNE, MARIE", "Clerk", 30000, 0, 2020},
  };
}

// A program folder with both workbooks and, unless told otherwise, the icon.
struct ProgramFolder {
  explicit ProgramFolder(bool with_icon = true) {
    testing::WriteXlsx(files.Salaries_File, Salaries());
    testing::WriteXls(files.Inflation_CPI_File, testing::CpiRows({{2019, 1.8}, {2020, 1.2}}));
    if (with_icon) {
      std::filesystem::create_directories(files.iconpath.parent_path());
      QImage icon(32, 32, QImage::Format_ARGB32);
      icon.fill(Qt::yellow);
      icon.save(QString::fromStdString(files.iconpath.string()), "ico");
    }
  }
  testing::TempDir folder;
  FileLocations files = FileLocations::In(folder.path());
};

// One search window on its own main window, with its output streams captured.
struct SearchWindow {
  explicit SearchWindow(const FileLocations& files) : application(window, files, trace, errors) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }
  ~SearchWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &window) delete top;
    }
  }
  QLineEdit* entry() { return window.findChild<QLineEdit*>(); }
  QListView* list() { return window.findChild<QListView*>(); }
  QScrollBar* scrollbar() {
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
      if (bar->parentWidget() == &window) return bar;
    }
    return nullptr;
  }
  QLabel* status() {
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->accessibleName() == "Status") return label;
    }
    return nullptr;
  }
  QStringList shown() {
    QStringList texts;
    for (int row = 0; row < list()->model()->rowCount(); ++row) texts << list()->model()->index(row, 0).data().toString();
    return texts;
  }
  void Search(const QString& text, QWidget* focus = nullptr) {
    entry()->setText(text);
    QWidget* target = focus ? focus : entry();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
  }
  void Select(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }

  QWidget window;
  std::ostringstream trace;
  std::ostringstream errors;
  Application application;
};

}  // namespace
}  // namespace parvane

Q_DECLARE_METATYPE(parvane::testing::SheetRows)

namespace parvane {
namespace {

QList<QWidget*> ChartWindows() {
  QList<QWidget*> charts;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowTitle().startsWith("Figure ") && top->isVisible()) charts << top;
  }
  return charts;
}

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheEntryAloneBeforeTheFirstSearch() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    QCOMPARE(search.window.windowTitle(), QString("Parvane: Quillmarsh Salary VS Inflation"));
    QCOMPARE(search.window.size(), QSize(500, 300));
    QCOMPARE(search.window.palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY2(search.entry()->isVisible(), "the search entry is not shown");
    QVERIFY2(!search.list()->isVisible(), "the result list is shown before the first search");
    QVERIFY2(!search.scrollbar()->isVisible(), "the scroll bar is shown before the first search");
    QVERIFY2(!search.status()->isVisible(), "the status line is shown with nothing to say");
    QCOMPARE(search.list()->selectionMode(), QAbstractItemView::SingleSelection);
  }

  void returnSearchesAndPlacesTheListWithItsScrollBar() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("abernathy");
    QCOMPARE(search.shown(), QStringList{"CORDELIA ABERNATHY, Analyst"});
    QVERIFY2(search.list()->isVisible() && search.scrollbar()->isVisible(), "the list and its scroll bar are not shown");
    QVERIFY2(search.scrollbar()->geometry().left() >= search.list()->geometry().right(),
             "the scroll bar is not to the right of the list");
    search.window.grab().save(QString::fromStdString(testing::ArtifactPath("search_window.png").string()));
  }

  void returnWithTheListFocusedSearchesWithTheEntryText() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    QCOMPARE(search.shown().size(), 3);
    search.Search("élodie", search.list());
    QCOMPARE(search.shown(), QStringList{"ÉLODIE NÚÑEZ, Clerk"});
  }

  void theKeypadEnterSearchesToo() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.entry()->setText("smith");
    QTest::keyClick(search.entry(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(search.shown(), QStringList{"ANNE, MARIE SMITH, Clerk"});
  }

  void aFailedSearchKeepsTheListAndSaysWhy() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    const QStringList before = search.shown();
    testing::WriteFile(folder.files.Salaries_File, "not a workbook at all");
    search.Search("abernathy");
    QCOMPARE(search.shown(), before);
    QVERIFY2(search.status()->isVisible(), "the failure is not shown in the status line");
    QCOMPARE(search.status()->text(), QString("Cannot read Salaries.xlsx: not a workbook"));
    QCOMPARE(QString::fromStdString(search.errors.str()), QString("Cannot read Salaries.xlsx: not a workbook\n"));

    testing::WriteXlsx(folder.files.Salaries_File, Salaries());
    search.Search("abernathy");
    QVERIFY2(!search.status()->isVisible(), "a successful search did not clear the status line");
  }

  void aMissingIconWarnsAndStillStarts() {
    ProgramFolder folder(false);
    SearchWindow search(folder.files);
    QVERIFY(search.window.isVisible());
    QCOMPARE(search.status()->text(), QString("Cannot load the icon Icon/Iconsmind-Outline-Coins.ico: starting without it"));
    search.Search("abernathy");
    QCOMPARE(search.shown().size(), 1);
  }

  void aSelectionWritesTheReportTracesAndOpensAChart() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    search.Select(0);
    QCOMPARE(search.application.specific_search().value_or(""), std::string("CORDELIA ABERNATHY"));
    QCOMPARE(QString::fromStdString(search.trace.str()),
             QString("['MINISTRY', 'ABERNATHY', 'CORDELIA', 'Analyst', 50000, 0, 2019]\n"
                     "['MINISTRY', 'ABERNATHY', 'CORDELIA', 'Analyst', 56000, 0, 2020]\n"
                     "[2019, 2020]\n"));
    QVERIFY2(std::filesystem::exists(folder.files.output), "no report was written");
    QCOMPARE(ChartWindows().size(), 1);

    search.Select(2);
    QCOMPARE(search.application.specific_search().value_or(""), std::string("ANNE, MARIE SMITH"));
    QVERIFY2(search.trace.str().find("'ANNE, MARIE'") != std::string::npos, "the person with a comma got no history");
    QCOMPARE(ChartWindows().size(), 2);
    QVERIFY2(!search.status()->isVisible(), search.status()->text().toUtf8());
  }

  void theChartSaysWhetherThePayKeptUpWithPrices_data() {
    QTest::addColumn<SheetRows>("cpi");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("more buying power") << testing::CpiRows({{2019, 1.8}, {2020, 1.2}, {2021, 4.7}})
                                       << "From 2019 to 2021: salary +12.0 %, prices +6.0 %: 5.7 % more buying power than in 2019";
    QTest::newRow("a skipped year without CPI")
        << testing::CpiRows({{2019, 1.8}, {2021, 4.7}})
        << "From 2019 to 2021: no CPI for 2020 in Inflation_CPI.xls, so the price change is unknown";
  }

  void theChartSaysWhetherThePayKeptUpWithPrices() {
    QFETCH(SheetRows, cpi);
    QFETCH(QString, verdict);
    ProgramFolder folder;
    testing::WriteXlsx(folder.files.Salaries_File, {{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 50000, 0, 2019},
                                                    {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 56000, 0, 2021}});
    testing::WriteXls(folder.files.Inflation_CPI_File, cpi);
    SearchWindow search(folder.files);
    search.Search("abernathy");
    search.Select(0);
    const QList<QWidget*> charts = ChartWindows();
    QCOMPARE(charts.size(), 1);
    auto* plot = charts.front()->findChild<QWidget*>("Figure");
    QVERIFY2(plot, "the chart window has no figure");
    QCOMPARE(plot->accessibleDescription(), verdict);
    QVERIFY2(!search.status()->isVisible(), qPrintable("a CPI year the person lacks was reported: " + search.status()->text()));
  }

  void anEmptyHistoryWritesTheHeadersAndOpensNoChart() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    testing::WriteXlsx(folder.files.Salaries_File, {{"BOARD", "SOMEONE", "ELSE", "Clerk", 1, 0, 2020}});
    search.Select(0);
    QCOMPARE(ChartWindows().size(), 0);
    QCOMPARE(search.status()->text(),
             QString("CORDELIA ABERNATHY has no rows in Salaries.xlsx: the report holds the header row only"));
  }
};

}  // namespace parvane

QTEST_MAIN(parvane::ApplicationTest)
#include "application_test.moc"
