// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTest>
#include <qcustomplot.h>

#include "report/figure_toolbar.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

using parvane::FileError;
using parvane::testing::FileSizeLimit;
using parvane::testing::FolderListing;
using parvane::testing::ReadFile;
using parvane::testing::TempDir;
using parvane::testing::WriteFile;

namespace {

// Far below what a 1000×700 figure takes in either format, so that the save fails part way.
constexpr rlim_t kCutOffBytes = 1024;

// Qt Test runs the private slots as tests, apart from a slot ending in `_data`, which supplies
// rows to the slot whose name it extends. Q_OBJECT in a .cpp file is why the .moc file is included
// at the end.
class FigureSaveTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs ahead of the test slot, which then runs once for each row added here. The column names
  // must match the names given to QFETCH.
  void AFailedSaveLeavesTheEarlierFigure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("PNG") << "figure.png"
                         << "the PNG could not be written";
    QTest::newRow("PDF") << "figure.pdf"
                         << "the PDF could not be written";
  }

  void AFailedSaveLeavesTheEarlierFigure() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QCustomPlot plot;
    plot.addGraph()->setData({2015, 2016, 2017}, {1.0, 4.0, 3.0});
    plot.rescaleAxes();
    const TempDir folder;
    const auto target = folder / name.toStdString();
    WriteFile(target, "the earlier figure");
    try {
      // The limit is set up after WriteFile has put the earlier figure in place, and it goes out
      // of scope with the try block, before the folder is examined.
      const FileSizeLimit limit(kCutOffBytes);
      parvane::SaveFigure(plot, QString::fromStdString(target.string()), "a title");
      // QFAIL records the failure and returns, so the two checks at the end are reached through
      // the catch block.
      QFAIL("a save cut off by the file system reported success");
    } catch (const FileError& error) {
      QCOMPARE(error.kind(), FileError::Kind::Write);
      QCOMPARE(error.file(), target);
      QCOMPARE(QString::fromStdString(error.problem()), problem);
    }
    QCOMPARE(ReadFile(target), std::string("the earlier figure"));
    // The set holds one name, so a partial or temporary file left beside the target fails the test
    // as well.
    QCOMPARE(FolderListing(folder.path()), std::set<std::string>{target.filename().string()});
  }
};

}  // namespace

QTEST_MAIN(FigureSaveTest)
#include "figure_save_test.moc"
