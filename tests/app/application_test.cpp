// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include "app/file_locations.h"
#include "app/people_list_model.h"
#include "report/figure_window.h"
#include "report/salary_chart.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"

namespace parvane {
namespace {

using testing::SheetRows;

// Drives the search window with simulated keys and list selections against small workbooks in a
// temporary folder, and checks what the user would see. A test builds a ProgramFolder, then a
// SearchWindow on its files, searches or selects, and reads back the list, the status line, the
// trace and error streams and the open charts. The folder has to outlive the window, since
// searches and selections read the workbooks when they happen. The rows here hold three people:
// one with two years, one with accents, and one with a comma in the given names.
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
      // The icon lies in a subfolder, which has to exist before QImage can save into it.
      std::filesystem::create_directories(files.iconpath.parent_path());
      QImage icon(32, 32, QImage::Format_ARGB32);
      icon.fill(Qt::yellow);
      icon.save(QString::fromStdString(files.iconpath.string()), "ico");
    }
  }
  // Declared before the file locations, whose initialiser reads its path; members are built in the
  // order of declaration.
  testing::TempDir folder;
  FileLocations files = FileLocations::In(folder.path());
};

// One search window on its own main window, with its output streams captured.
struct SearchWindow {
  explicit SearchWindow(const FileLocations& files) : application(window, files, trace, errors) {
    window.show();
    window.activateWindow();
    // A failing QVERIFY returns from this constructor only: the test is marked as failed, but its
    // body still runs.
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }
  // Chart windows are top-level widgets of their own, so they are deleted here; left open, they
  // would be counted by ChartWindows in the next test. The main window is skipped because it is a
  // member and is destroyed with this object.
  ~SearchWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &window) delete top;
    }
  }
  QLineEdit* entry() { return window.findChild<QLineEdit*>(); }
  QListView* list() { return window.findChild<QListView*>(); }
  // The list view has scroll bars inside it as well, so only one whose parent is the main window
  // itself is the one meant.
  QScrollBar* scrollbar() {
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
      if (bar->parentWidget() == &window) return bar;
    }
    return nullptr;
  }
  // Found by its accessible name, so a change of that name makes this return null and the tests
  // that use it crash.
  QLabel* status() {
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->accessibleName() == "Status") return label;
    }
    return nullptr;
  }
  // Reads the model and not the screen, so rows scrolled out of view are included, in the order of
  // the list.
  QStringList shown() {
    QStringList texts;
    for (int row = 0; row < list()->model()->rowCount(); ++row)
      texts << list()->model()->index(row, 0).data().toString();
    return texts;
  }
  // Replaces the entry's text, then presses Return on the given widget, or on the entry when none
  // is given. The key is delivered within the call, so the tests read the outcome right after it.
  void Search(const QString& text, QWidget* focus = nullptr) {
    entry()->setText(text);
    QWidget* target = focus ? focus : entry();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
  }
  // Makes the row current through the view, with no key or mouse event, for tests about what a
  // selection does and not how it is made.
  void Select(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }

  QWidget window;
  std::ostringstream trace;
  std::ostringstream errors;
  // Declared last, so that the window and both streams it is given exist before it and outlive it.
  Application application;
};

// The texts a widget showed each time it was painted.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  QStringList texts;

 protected:
  // The filter sees the paint event before the label does, so it records the text about to be
  // drawn. Returning false lets the label go on and paint.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) texts << label_->text();
    return false;
  }

 private:
  QLabel* label_;
};

// The rows of `image` within `area` where anything darker than mid grey is drawn.
QPair<int, int> InkedRows(const QImage& image, const QRect& area) {
  // Both stay -1 when nothing dark is found, which lets a caller tell an empty area from ink in
  // row 0.
  int top = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        // Rows are scanned downwards, so the first hit fixes the top, while the bottom moves on
        // with each later hit.
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

QString Describe(const QRect& rect) {
  return QString("%1x%2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.left()).arg(rect.top());
}
}  // namespace
}  // namespace parvane

// The macro has to stand in the global namespace and before the first use of the type in a test
// table, so the namespaces are closed here and opened again below.
Q_DECLARE_METATYPE(parvane::testing::SheetRows)
Q_DECLARE_METATYPE(QList<Qt::Key>)

namespace parvane {
namespace {

// Qt gives top-level widgets in no promised order, so a test that wants the newest chart looks for
// the one it has not seen yet.
QList<QWidget*> ChartWindows() {
  QList<QWidget*> charts;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowTitle().startsWith("Figure ") && top->isVisible()) charts << top;
  }
  return charts;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table first,
// and the test of the same name then runs once for each of its rows. The tests share no window or
// folder, so their order does not matter.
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
    // The widgets exist from the start and are merely hidden, which is why the finders above work
    // before a search.
    QVERIFY2(!search.list()->isVisible(), "the result list is shown before the first search");
    QVERIFY2(!search.scrollbar()->isVisible(), "the scroll bar is shown before the first search");
    QVERIFY2(!search.status()->isVisible(), "the status line is shown with nothing to say");
    QCOMPARE(search.list()->selectionMode(), QAbstractItemView::SingleSelection);
  }

  void returnSearchesAndPlacesTheListWithItsScrollBar() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("abernathy");
    // Her rows for 2019 and 2020 have to give a single entry, since the list is of people and not
    // of rows.
    QCOMPARE(search.shown(), QStringList{"CORDELIA ABERNATHY, Analyst"});
    QVERIFY2(search.list()->isVisible() && search.scrollbar()->isVisible(),
             "the list and its scroll bar are not shown");
    // QRect::right() is the last column inside the list, so a bar that starts on the next column
    // passes.
    QVERIFY2(search.scrollbar()->geometry().left() >= search.list()->geometry().right(),
             "the scroll bar is not to the right of the list");
    // Kept for a person to look at; nothing is compared with it.
    search.window.grab().save(QString::fromStdString(testing::ArtifactPath("search_window.png").string()));
  }

  void theEntryHintsWhatToDo() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    QCOMPARE(search.entry()->placeholderText(), QString("Type a name and press Return"));
    QCOMPARE(search.entry()->text(), QString());
  }

  void theStatusLineAnswersEverySearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    // clang-format off
    QTest::newRow("several") << "" << "3 people found";
    // The salary sheet has four rows for three people, and the person found here has two of them,
    // so both this count and the one above tell people from rows.
    QTest::newRow("one") << "abernathy" << "1 person found";
    // The two spaces inside the typed text must come back unchanged.
    QTest::newRow("none, named as typed") << "Zz  top" << "No one matches \"Zz  top\": letters with accents count (ö, é, ñ …)";
    // clang-format on
  }

  void theStatusLineAnswersEverySearch() {
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    ProgramFolder folder;
    SearchWindow search(folder.files);
    // Has to watch before the search starts, or the paint made during it goes unrecorded. Declared
    // after the window, it is also destroyed before the label it watches.
    const PaintedTexts painted(search.status());
    search.Search(typed);
    QVERIFY2(search.status()->isVisible(), "the status line says nothing after a search");
    QCOMPARE(search.status()->text(), answer);
    // The answer has replaced this text by now, so only the recorded paints can prove that the
    // user saw it.
    QVERIFY2(
        painted.texts.contains("Searching Salaries.xlsx…"),
        qPrintable("the status line was not painted while the search read; it showed: " + painted.texts.join(" | ")));
    // Finding no one is an answer and not an error, so the error stream stays empty for that row
    // too.
    QCOMPARE(QString::fromStdString(search.errors.str()), QString());
  }

  void eachEntrysTooltipIsItsWholeText() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    for (int row = 0; row < search.list()->model()->rowCount(); ++row) {
      const QModelIndex entry = search.list()->model()->index(row, 0);
      QCOMPARE(entry.data(Qt::ToolTipRole).toString(), entry.data(Qt::DisplayRole).toString());
    }
    // The comma belongs to the given names, so the tooltip has to hold more than the part before
    // the first comma.
    QCOMPARE(search.list()->model()->index(2, 0).data(Qt::ToolTipRole).toString(), QString("ANNE, MARIE SMITH, Clerk"));
  }

  void returnWithTheListFocusedSearchesWithTheEntryText() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    QCOMPARE(search.shown().size(), 3);
    // The typed é is lower case and the sheet's É a capital, so this also checks that case is
    // ignored beyond ASCII letters.
    search.Search("élodie", search.list());
    QCOMPARE(search.shown(), QStringList{"ÉLODIE NÚÑEZ, Clerk"});
  }

  void theKeypadEnterSearchesToo() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.entry()->setText("smith");
    // Qt reports the keypad's Enter as a key of its own, apart from Key_Return, so handling one
    // does not cover the other.
    QTest::keyClick(search.entry(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(search.shown(), QStringList{"ANNE, MARIE SMITH, Clerk"});
  }

  void aFailedSearchKeepsTheListAndSaysWhy_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("failure");
    // clang-format off
    QTest::newRow("after a search that listed people") << ""
        << "Salaries.xlsx is damaged or not a workbook; the list still shows the previous search";
    // With an empty list there is no earlier result to mention, so the second half of the message
    // is left out.
    QTest::newRow("after a search that listed no one") << "nobody" << "Salaries.xlsx is damaged or not a workbook";
    // clang-format on
  }

  void aFailedSearchKeepsTheListAndSaysWhy() {
    QFETCH(QString, earlier);
    QFETCH(QString, failure);
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search(earlier);
    // Taken before the workbook is damaged, as the state the failed search must leave alone.
    const QStringList before = search.shown();
    // The file changes under a running window, which works as a test because a search reads the
    // workbook again.
    testing::WriteFile(folder.files.Salaries_File, "not a workbook at all");
    search.Search("abernathy");
    QCOMPARE(search.shown(), before);
    QVERIFY2(search.status()->isVisible(), "the failure is not shown in the status line");
    QCOMPARE(search.status()->text(), failure);
    // Comparing the whole stream shows that the failure was written once and that the first search
    // wrote nothing.
    QCOMPARE(QString::fromStdString(search.errors.str()), failure + "\n");

    // A failure must not stick: once the workbook is whole again, the next search answers as
    // usual.
    testing::WriteXlsx(folder.files.Salaries_File, Salaries());
    search.Search("abernathy");
    QCOMPARE(search.status()->text(), QString("1 person found"));
  }

  void theStatusLineWrapsWithinTheWindow() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    // The longest line the window says: a damaged workbook's detail after a kept list.
    testing::WriteFile(folder.files.Salaries_File, testing::ReadFile(folder.files.Salaries_File).substr(0, 700));
    search.Search("abernathy");
    // Lets the layout give the label its new height before any geometry is read.
    QCoreApplication::processEvents();
    const QString said = search.status()->text();
    // Guards the test itself: a message that fits in the 500-pixel window would pass without any
    // wrapping.
    QVERIFY2(search.status()->fontMetrics().horizontalAdvance(said) > 500,
             qPrintable("the test's message fits one line anyway: " + said));
    // A long message must wrap and not widen the window.
    QCOMPARE(search.window.width(), 500);
    QVERIFY2(search.status()->geometry().right() < search.window.width(),
             qPrintable("the status line reaches past the window: " + Describe(search.status()->geometry())));
    // Asks the font how much height the text needs when wrapped at the label's present width, to
    // compare with the height the label has.
    const QRect needed =
        search.status()->fontMetrics().boundingRect(search.status()->contentsRect(), Qt::TextWordWrap, said);
    QVERIFY2(search.status()->contentsRect().height() >= needed.height(),
             qPrintable("the wrapped lines are cut: " + Describe(search.status()->contentsRect()) + " for " +
                        Describe(needed)));
  }

  void theListTakesTheHeightATallerWindowGives() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    // Whole rows only: the integer division drops a row that is partly in view.
    const int rows = search.list()->viewport()->height() / search.list()->sizeHintForRow(0);
    QCOMPARE(rows, 12);
    search.window.resize(500, 600);
    // More than 25 rows is over twice the 12 seen before, so the added height has to go to the
    // list. The check is retried because the layout follows the resize later.
    QTRY_VERIFY2(search.list()->viewport()->height() / search.list()->sizeHintForRow(0) > 25,
                 qPrintable("the list keeps " + QString::number(search.list()->height()) + " px in a 600 px window"));
  }

  void accentedCapitalsShowWholeInTheList() {
    ProgramFolder folder;
    // Marks above capitals reach higher than plain letters, so they are what a row that is too low
    // cuts first. Two entries are needed, as the loop below checks the top edge and a neighbour
    // separately.
    testing::WriteXlsx(folder.files.Salaries_File, {{"AGENCY", "ÅÉÖÜÑ", "ÅÉÖÜÑ", "Clerk", 41000, 0, 2020},
                                                    {"AGENCY", "ÅÉÖÜÑ", "ZOË", "Clerk", 41000, 0, 2020}});
    SearchWindow search(folder.files);
    search.Search("");
    QListView* list = search.list();
    QCoreApplication::processEvents();
    // The viewport is grabbed and not the whole list, because visualRect gives its rectangles in
    // viewport coordinates.
    const QImage shown = list->viewport()->grab().toImage();
    // The first row against the list's own top edge, the second against its neighbour.
    for (const int entry : {0, 1}) {
      const QModelIndex index = list->model()->index(entry, 0);
      const QRect row = list->visualRect(index);
      const QPair<int, int> in_row = InkedRows(shown, row);
      // The same text drawn with room to spare: what the row must hold whole.
      QImage free(shown.width(), 3 * row.height(), QImage::Format_RGB32);
      // A new QImage holds undefined pixels, which could count as ink.
      free.fill(Qt::white);
      QPainter painter(&free);
      painter.setFont(list->font());
      painter.setPen(Qt::black);
      // The y given to drawText is the baseline: for a row of 20 pixels the image is 60 high and
      // the baseline is at 40, which leaves room for marks above and tails below.
      painter.drawText(QPoint(4, 2 * row.height()), index.data().toString());
      // Ends the drawing before the pixels are read.
      painter.end();
      const QPair<int, int> whole = InkedRows(free, free.rect());
      const QString measured = QString("%1: ink rows %2..%3 in the row %4, %5 px tall drawn freely")
                                   .arg(index.data().toString())
                                   .arg(in_row.first)
                                   .arg(in_row.second)
                                   .arg(Describe(row))
                                   .arg(whole.second - whole.first + 1);
      // With no ink the first value is -1, above any row in view, so this catches an empty row
      // before the heights are compared.
      QVERIFY2(in_row.first >= row.top(), qPrintable("nothing is drawn in the row: " + measured));
      // Heights are compared and not positions, since the baseline lies elsewhere in the two
      // images.
      QVERIFY2(in_row.second - in_row.first == whole.second - whole.first,
               qPrintable("the row cuts the accented capitals: " + measured));
    }
    shown.save(QString::fromStdString(testing::ArtifactPath("accented_rows.png").string()));
  }

  void theWindowCarriesTheIcon() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    const QIcon icon = search.window.windowIcon();
    QVERIFY2(!icon.isNull(), "the search window has no icon");
    // The icon file was filled with yellow, so a yellow pixel in the middle shows that the icon
    // came from that file and is no default.
    QCOMPARE(icon.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::yellow));
    // An icon that loads gives no message, so the status line stays hidden.
    QCOMPARE(search.status()->isVisible(), false);
  }

  void typingReachesTheEntry_data() {
    QTest::addColumn<bool>("from_list");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("list_focused");
    QTest::addColumn<int>("current_row");
    QTest::addColumn<int>("charts");
    const QList<Qt::Key> k{Qt::Key_K};
    // Flags built without a value are empty, which means no modifier.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // clang-format off
    QTest::newRow("a letter in the list is typed in the entry") << true << k << none << "smithk" << false << 0 << 0;
    // A list view by itself jumps to the entry that starts with the typed letters, and these two
    // begin CORDELIA and ANNE. The letters have to reach the entry, with the current row still 0
    // and no chart open.
    QTest::newRow("letters in the list open no chart") << true << QList<Qt::Key>{Qt::Key_C, Qt::Key_A} << none << "smithca" << false << 0 << 0;
    QTest::newRow("an accented capital in the list") << true << QList<Qt::Key>{Qt::Key_Odiaeresis} << none << "smithÖ" << false << 0 << 0;
    // Row 0 is current after a search but not yet selected, so Space has something to do and opens
    // one chart.
    QTest::newRow("Space in the list selects as ever") << true << QList<Qt::Key>{Qt::Key_Space} << none << "smith" << true << 0 << 1;
    QTest::newRow("Tab in the entry moves to the list") << false << QList<Qt::Key>{Qt::Key_Tab} << none << "smith" << true << 0 << 0;
    // An ordinary Down in the list would go on from row 0 to row 1; coming from the entry, it has
    // to stop at the first.
    QTest::newRow("Down in the entry selects the first entry") << false << QList<Qt::Key>{Qt::Key_Down} << none << "smith" << true << 0 << 1;
    // The second key is handled by the list, which has the focus by then, so both entries are
    // selected in turn and two charts open.
    QTest::newRow("Down goes on from there") << false << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down} << none << "smith" << true << 1 << 2;
    // Arrow keys on the keypad carry an extra modifier, which an exact test for no modifiers would
    // miss.
    QTest::newRow("the keypad's Down in the entry") << false << QList<Qt::Key>{Qt::Key_Down} << keypad << "smith" << true << 0 << 1;
    // clang-format on
  }

  void typingReachesTheEntry() {
    QFETCH(bool, from_list);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, entry);
    QFETCH(bool, list_focused);
    QFETCH(int, current_row);
    QFETCH(int, charts);
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    // Set without pressing Return, so the list keeps all three people while the entry holds text
    // for the typed letters to follow.
    search.entry()->setText("smith");
    if (from_list) search.list()->setFocus();
    for (const Qt::Key key : keys) {
      // The text a key types has to be given by hand. The accented letter is named outright
      // because it is no ASCII character, and codes up to 32, such as those for Tab and Down, give
      // no text.
      const QString text = key == Qt::Key_Odiaeresis     ? "Ö"
                           : key == Qt::Key_Space        ? " "
                           : QTest::keyToAscii(key) > 32 ? QString(QChar(QTest::keyToAscii(key)))
                                                         : QString();
      // Sent where the keyboard is, as a user's key goes.
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
    }
    QCOMPARE(search.entry()->text(), entry);
    QCOMPARE(QApplication::focusWidget() == search.list(), list_focused);
    QCOMPARE(search.list()->currentIndex().row(), current_row);
    QCOMPARE(ChartWindows().size(), charts);
  }

  void aMissingIconWarnsAndStillStarts() {
    ProgramFolder folder(false);
    SearchWindow search(folder.files);
    QVERIFY(search.window.isVisible());
    // The path is shown relative to the program folder and not as the temporary folder's full
    // path.
    QCOMPARE(search.status()->text(),
             QString("Cannot load the icon Icon/Iconsmind-Outline-Coins.ico: starting without it"));
    // The warning must not stop the program: a search still works.
    search.Search("abernathy");
    QCOMPARE(search.shown().size(), 1);
  }

  void aSelectionWritesTheReportTracesAndOpensAChart() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    search.Select(0);
    QCOMPARE(search.application.specific_search().value_or(""), std::string("CORDELIA ABERNATHY"));
    // The trace has one line for each row of the person's history, in the order of the sheet, then
    // one line with the years.
    QCOMPARE(QString::fromStdString(search.trace.str()),
             QString("['MINISTRY', 'ABERNATHY', 'CORDELIA', 'Analyst', 50000, 0, 2019]\n"
                     "['MINISTRY', 'ABERNATHY', 'CORDELIA', 'Analyst', 56000, 0, 2020]\n"
                     "[2019, 2020]\n"));
    QVERIFY2(std::filesystem::exists(folder.files.output), "no report was written");
    QCOMPARE(ChartWindows().size(), 1);

    // The comma in the given names would break any lookup that split the shown entry at its first
    // comma.
    search.Select(2);
    QCOMPARE(search.application.specific_search().value_or(""), std::string("ANNE, MARIE SMITH"));
    QVERIFY2(search.trace.str().find("'ANNE, MARIE'") != std::string::npos, "the person with a comma got no history");
    // The first chart stays open when a second person is selected.
    QCOMPARE(ChartWindows().size(), 2);
    QCOMPARE(search.status()->text(), QString("Report written to Output/data.xls"));
    QCOMPARE(QString::fromStdString(search.errors.str()), QString());
  }

  void aHistoryTakingALaterRowForAYearWarns() {
    ProgramFolder folder;
    SheetRows rows = Salaries();
    // Same name, another employer, and years she already has: the history can keep one row for a
    // year, so both earlier ones give way.
    rows.push_back({"BOARD", "ABERNATHY", "CORDELIA", "Clerk", 31000, 0, 2019});
    rows.push_back({"BOARD", "ABERNATHY", "CORDELIA", "Clerk", 32000, 0, 2020});
    testing::WriteXlsx(folder.files.Salaries_File, rows);
    SearchWindow search(folder.files);
    search.Search("abernathy");
    search.Select(0);
    const QString warning =
        "Report written to Output/data.xls; "
        "CORDELIA ABERNATHY has several rows for 2019 and 2020 in Salaries.xlsx: the last one is used";
    QCOMPARE(search.status()->text(), warning);
    // The status line and the error stream carry the same words, the stream with a line end.
    QCOMPARE(QString::fromStdString(search.errors.str()), warning + "\n");
    // Doubtful rows do not stop the chart; it opens with a neutral line in place of a verdict.
    QCOMPARE(ChartWindows().size(), 1);
    auto* plot = ChartWindows().front()->findChild<QWidget*>("Figure");
    QCOMPARE(plot->accessibleDescription(),
             QString("Rows of more than one person may be mixed (several rows for 2019–2020): no verdict"));
  }

  void chartsOpenBesideTheSearchWindowAndLeaveItTheKeyboard_data() {
    QTest::addColumn<QPoint>("search_at");
    QTest::addColumn<bool>("to_the_right");
    QTest::newRow("room to the right") << QPoint(0, 0) << true;
    // The search window is 500 wide, so on a screen of 1600 it leaves less than 800 pixels to its
    // right, too few for a figure of 1000, while the 700 of its height still fit below.
    QTest::newRow("room below only") << QPoint(300, 0) << false;
  }

  void chartsOpenBesideTheSearchWindowAndLeaveItTheKeyboard() {
    QFETCH(QPoint, search_at);
    QFETCH(bool, to_the_right);
    ProgramFolder folder;
    SearchWindow search(folder.files);
    const QRect available = search.window.screen()->availableGeometry();
    // The expected places hold only on a screen wide enough, so a smaller one fails here with its
    // size named and not later with a puzzling position.
    QVERIFY2(available.width() >= 1600, qPrintable("the test's wide screen is not in use: " + Describe(available)));
    search.window.move(search_at);
    // The window system may carry out a move later, so the position is waited for.
    QTRY_COMPARE(search.window.frameGeometry().topLeft(), search_at);
    const QRect search_frame = search.window.frameGeometry();
    // With no frame drawn, the outer and inner rectangles would be equal, and a mix-up of the two
    // would go unnoticed.
    QVERIFY2(search_frame != search.window.geometry(), "the test's screen gives windows no frame");

    search.Search("");
    search.list()->setFocus();
    QList<QRect> frames;
    QList<QWidget*> charts;
    // Space selects the entry that is already current and each Down the next one, so the three
    // people give three charts.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down}) {
      QVERIFY2(QApplication::focusWidget() == search.list(), "the list lost the keyboard to a chart");
      // Sent where the keyboard is, as a user's key goes.
      QTest::keyClick(static_cast<QWidget*>(nullptr), key);
      const QList<QWidget*> open = ChartWindows();
      // Also protects the next line: with no new window, its search would find nothing to
      // dereference.
      QCOMPARE(open.size(), charts.size() + 1);
      QWidget* chart = *std::find_if(open.begin(), open.end(), [&](QWidget* w) { return !charts.contains(w); });
      QVERIFY(QTest::qWaitForWindowExposed(chart));
      // Handles pending events first, so that a change of focus caused by the new window shows in
      // the checks.
      QCoreApplication::processEvents();
      QVERIFY2(QApplication::activeWindow() == &search.window, "a chart window took the keyboard");
      charts << chart;
      frames << chart->frameGeometry();
    }
    QCOMPARE(search.application.specific_search().value_or(""), std::string("ANNE, MARIE SMITH"));
    const QRect first = frames.constFirst();
    if (to_the_right) {
      // QRect::right() is the last column inside the frame, so a chart that touches it starts one
      // further on.
      QVERIFY2(first.left() == search_frame.right() + 1 && first.top() == search_frame.top(),
               qPrintable("the first chart is not to the right of the search window: " + Describe(first)));
    } else {
      QVERIFY2(first.top() == search_frame.bottom() + 1,
               qPrintable("the first chart is not below the search window: " + Describe(first)));
    }
    for (int i = 0; i < frames.size(); ++i) {
      QVERIFY2(!frames[i].intersects(search_frame),
               qPrintable("a chart covers the search window: " + Describe(frames[i])));
      QVERIFY2(available.contains(frames[i]), qPrintable("a chart leaves the screen: " + Describe(frames[i])));
      // Each chart stands one cascade step, 30 pixels, down and right of the one before: the third
      // is at (60, 60) from the first.
      QCOMPARE(frames[i].topLeft() - first.topLeft(), QPoint(30 * i, 30 * i));
    }
  }

  // Run on 1600 x 1200 here, and on 1920 x 1080 and 1366 x 768 screens by tests of their own.
  void chartsStayInViewFromACentredSearchWindow() {
    ProgramFolder folder;
    SheetRows rows;
    // Six people are listed and five are opened, as many as the cascade keeps places for when it
    // draws the figure smaller.
    for (const char* surname : {"ASH", "BIRCH", "CEDAR", "DAMSON", "ELM", "FIR"}) {
      rows.push_back({"MINISTRY", surname, "ROBIN", "Clerk", 40000, 0, 2019});
      rows.push_back({"MINISTRY", surname, "ROBIN", "Clerk", 42000, 0, 2020});
    }
    testing::WriteXlsx(folder.files.Salaries_File, rows);
    SearchWindow search(folder.files);
    const QRect available = search.window.screen()->availableGeometry();
    const QRect start = search.window.frameGeometry();
    // The worst start for placing charts, with the free space split evenly on both sides.
    search.window.move(available.center() - QPoint(start.width() / 2, start.height() / 2));
    // Half of an odd size is rounded, so the centres may differ by a pixel.
    QTRY_VERIFY(available.center().x() - search.window.frameGeometry().center().x() <= 1);
    search.Search("robin");
    search.list()->setFocus();
    QList<QPoint> corners;
    QList<QWidget*> seen;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
      QTest::keyClick(static_cast<QWidget*>(nullptr), key);
      const QList<QWidget*> open = ChartWindows();
      QCOMPARE(open.size(), seen.size() + 1);
      auto* chart = qobject_cast<FigureWindow*>(
          *std::find_if(open.begin(), open.end(), [&](QWidget* w) { return !seen.contains(w); }));
      seen << chart;
      // The cast gives null for a window of another class, so the pointer is tested before it is
      // used.
      QVERIFY(chart && QTest::qWaitForWindowExposed(chart));
      QCoreApplication::processEvents();
      const QRect frame = chart->frameGeometry();
      // The title bar is what lies between the frame's top and the top of the window's own area,
      // over the full width of the frame.
      const QRect title_bar(frame.topLeft(), QSize(frame.width(), chart->geometry().top() - frame.top()));
      // The verdict's rectangle is in the plot's coordinates and has to be mapped to the screen.
      // The element is null without a verdict, but here each person has two years and the CPI
      // workbook covers both.
      const QRect verdict(chart->plot()->mapToGlobal(chart->chart().verdict->outerRect().topLeft()),
                          chart->chart().verdict->outerRect().size());
      // Read again for each chart, so that a search window that has moved meanwhile is judged
      // where it now stands.
      const QRect search_frame = search.window.frameGeometry();
      const QString where =
          chart->windowTitle() + " " + Describe(frame) + ", the search window " + Describe(search_frame);
      QVERIFY2(available.contains(frame), qPrintable(where + ": the chart leaves the screen"));
      // An overlap as such is allowed on a small screen; the title bar and the verdict are the
      // parts that must stay in view.
      QVERIFY2(!search_frame.intersects(title_bar), qPrintable(where + ": the search window covers the title bar"));
      QVERIFY2(!search_frame.intersects(verdict), qPrintable(where + ": the search window covers the verdict"));
      QVERIFY2(!corners.contains(frame.topLeft()), qPrintable(where + ": two charts share a spot"));
      QVERIFY2(QApplication::activeWindow() == &search.window, "a chart window took the keyboard");
      corners << frame.topLeft();
    }
    // The screen's width is in the name, so runs on screens of different widths keep their own
    // pictures.
    search.window.grab().save(QString::fromStdString(
        testing::ArtifactPath("search_window_" + std::to_string(available.width()) + ".png").string()));
  }

  void theChartSaysWhetherThePayKeptUpWithPrices_data() {
    QTest::addColumn<SheetRows>("cpi");
    // The pay goes from 50,000 to 56,000, or +12.0 %. Prices rise by 1.2 % and then 4.7 %: 1.012 ×
    // 1.047 = 1.0596, or +6.0 %, and the first year's own rate does not count. Buying power is
    // then 1.12 / 1.0596 = 1.057, or 5.7 % more.
    QTest::addColumn<QString>("verdict");
    // clang-format off
    QTest::newRow("more buying power") << testing::CpiRows({{2019, 1.8}, {2020, 1.2}, {2021, 4.7}})
                                       << "From 2019 to 2021: salary +12.0 %, prices +6.0 %: 5.7 % more buying power than in 2019 (no rows for 2020)\n"
                                          "Fewer than 3 others as Analyst at MINISTRY over 2019 to 2021";
    // The price change has to pass through 2020 although the person has no row for it, so a CPI
    // missing there leaves it unknown. With no comparison made, no peers line follows.
    QTest::newRow("a skipped year without CPI")
        << testing::CpiRows({{2019, 1.8}, {2021, 4.7}})
        << "From 2019 to 2021: no CPI for 2020 in Inflation_CPI.xls, so the price change is unknown (no rows for 2020)";
    // clang-format on
  }

  void theChartSaysWhetherThePayKeptUpWithPrices() {
    QFETCH(SheetRows, cpi);
    QFETCH(QString, verdict);
    ProgramFolder folder;
    testing::WriteXlsx(folder.files.Salaries_File, {{"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 50000, 0, 2019},
                                                    {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 56000, 0, 2021}});
    // Replaces the folder's usual CPI workbook before the search window is built.
    testing::WriteXls(folder.files.Inflation_CPI_File, cpi);
    SearchWindow search(folder.files);
    search.Search("abernathy");
    search.Select(0);
    const QList<QWidget*> charts = ChartWindows();
    QCOMPARE(charts.size(), 1);
    auto* plot = charts.front()->findChild<QWidget*>("Figure");
    QVERIFY2(plot, "the chart window has no figure");
    QCOMPARE(plot->accessibleDescription(), verdict);
    // With no note on the selection, the status line says where the report went and no more.
    QVERIFY2(search.status()->text() == "Report written to Output/data.xls",
             qPrintable("a CPI year the person lacks was reported: " + search.status()->text()));
  }

  void anEmptyHistoryWritesTheHeadersAndOpensNoChart() {
    ProgramFolder folder;
    SearchWindow search(folder.files);
    search.Search("");
    // The person is in the list but gone from the workbook by the time of the selection, which is
    // how a selection can meet an empty history.
    testing::WriteXlsx(folder.files.Salaries_File, {{"BOARD", "SOMEONE", "ELSE", "Clerk", 1, 0, 2020}});
    search.Select(0);
    // With no year to draw, no chart opens, yet the report is still written and the status line
    // says what it lacks.
    QCOMPARE(ChartWindows().size(), 0);
    QCOMPARE(search.status()->text(),
             QString("Report written to Output/data.xls; "
                     "CORDELIA ABERNATHY has no rows in Salaries.xlsx: the report holds the header row only"));
  }
};

}  // namespace parvane

QTEST_MAIN(parvane::ApplicationTest)
#include "application_test.moc"
