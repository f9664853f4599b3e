// SPDX-License-Identifier: MIT
// Bad workbooks as a user meets them: whatever the file holds, the window keeps working, says
// which file is wrong and why, and leaves the list and the last report exactly as they were.
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWidget>

#include "app/application.h"
#include "app/file_locations.h"
#include "tests/support/fixture_workbooks.h"
#include "tests/support/test_support.h"
#include "tests/workbook/xlsx_test_package.h"

namespace parvane {
namespace {

using testing::SheetRows;

// Row order matters to the cases below: expected messages count sheet rows from one, with no
// heading row here, so rows[1] is "row 2" and an appended fourth entry is "row 4". Two rows share
// one person, and the third gives the closing search a different person to find.
SheetRows GoodSalaries() {
  return {
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 50000, 0, 2019},
      {"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 56000, 0, 2020},
      {"AGENCY", "NÚÑEZ", "ÉLODIE", "Clerk", 41000, 0, 2020},
  };
}

// Holds a CPI for both years used in GoodSalaries, so a report made from the two good files has no
// blank CPI. A case that drops 2020 gets the warning instead.
const SheetRows kGoodCpi = testing::CpiRows({{2019, 1.8}, {2020, 1.2}});

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The rows before the error are well formed, so the fault shows up late, when a reader may already
// have gathered thousands of matches. In row 5001 the tag </c> arrives while <v> is still open,
// which is what the expected message quotes.
std::string ManyRowsThenBrokenXml() {
  std::string rows;
  for (int r = 1; r <= 5000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
            "\" t=\"inlineStr\"><is><t>ABERNATHY</t></is></c><c r=\"C" + std::to_string(r) +
            "\" t=\"inlineStr\"><is><t>CORDELIA</t></is></c></row>";
  }
  return Bytes(
      testing::BuildZip(testing::StandardPackage(testing::SheetXml(rows + "<row r=\"5001\"><c><v>1</c></row>"))));
}

// The padding is 17 MiB of spaces, one more than the 16 MiB limit quoted in the expected message.
// Whitespace keeps the part well-formed XML, so its size is the reason for refusal.
std::string ZipBomb() {
  auto package = testing::StandardPackage(testing::SheetXml(""));
  testing::SetMember(package, "xl/workbook.xml", "<workbook>" + std::string(17 * 1024 * 1024, ' ') + "</workbook>");
  return Bytes(testing::BuildZip(package));
}

// The entity b stands for four times a, just 40 characters, so no size limit comes into play: the
// declaration itself must be refused.
std::string EntityDeclarations() {
  return Bytes(testing::BuildZip(testing::StandardPackage(
      "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>")));
}

// A zip keeps its central directory at the end, so the first half of a valid package has lost the
// index a reader needs to find the parts.
std::string Truncated() {
  const std::string whole = Bytes(testing::BuildZip(testing::StandardPackage(testing::SheetXml("<row r=\"1\"/>"))));
  return whole.substr(0, whole.size() / 2);
}

// The rows as a package of inline strings, for texts libxlsxwriter refuses to write.
std::string InlineStringsXlsx(const SheetRows& rows) {
  std::string xml;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    xml += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // Builds the cell reference, for instance r=0 and c=3 give D1. One letter is enough for up
      // to 26 columns; the salary rows have seven, A to G.
      const std::string at = " r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1) + "\"";
      const CellValue& cell = rows[r][c];
      // Text goes into the XML as it is, without escaping, so callers must pass texts free of &
      // and <.
      xml += cell.is_number() ? "<c" + at + "><v>" + std::to_string(cell.number()) + "</v></c>"
                              : "<c" + at + " t=\"inlineStr\"><is><t>" + cell.text() + "</t></is></c>";
    }
    xml += "</row>";
  }
  return Bytes(testing::BuildZip(testing::StandardPackage(testing::SheetXml(xml))));
}

// The step repeated after the files are spoiled: Search enters a new search text, Select picks the
// first list row again.
enum class Action { Search, Select };

struct BadInput {
  const char* name;
  Action action;
  // Runs after one good search and selection, so it changes the files under a window that is
  // already open and has already written a report.
  std::function<void(const FileLocations&)> spoil;
  const char* message;      // the status line's reason, whole; <folder> stands for the program's folder
  bool report_kept = true;  // false where the selection still writes its report, with a warning
};

// Built once, on the first call, and kept until the program ends. The test can therefore carry an
// index between its data function and its body and hold a reference to the case.
const std::vector<BadInput>& BadInputs() {
  // clang-format off
  static const std::vector<BadInput> cases = {
      {"missing workbook", Action::Search, [](const FileLocations& f) { std::filesystem::remove(f.Salaries_File); },
       "Salaries.xlsx is not in <folder>"},
      {"zero-byte workbook", Action::Search, [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, ""); },
       "Salaries.xlsx is damaged or not a workbook (the file is empty)"},
      {"not a workbook", Action::Search,
       [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, "employer,surname\nX,Y\n"); },
       "Salaries.xlsx is damaged or not a workbook"},
      {"truncated workbook", Action::Search, [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, Truncated()); },
       "Salaries.xlsx is damaged or not a workbook (not a zip package, or the file is truncated)"},
      {"zip bomb", Action::Search, [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, ZipBomb()); },
       "Salaries.xlsx is damaged or not a workbook (xl/workbook.xml: the part is larger than 16 MiB when unpacked)"},
      {"entity declarations", Action::Search,
       [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, EntityDeclarations()); },
       "Salaries.xlsx is damaged or not a workbook (xl/worksheets/sheet1.xml: a DTD is not allowed)"},
      {"malformed XML after many good rows", Action::Search,
       [](const FileLocations& f) { testing::WriteFile(f.Salaries_File, ManyRowsThenBrokenXml()); },
       "Salaries.xlsx is damaged or not a workbook (xl/worksheets/sheet1.xml: malformed XML: end tag </c> does not match <v>)"},
      {"missing CPI workbook", Action::Select, [](const FileLocations& f) { std::filesystem::remove(f.Inflation_CPI_File); },
       "Inflation_CPI.xls is not in <folder>"},
      {"a matching row with a bad year", Action::Select,
       [](const FileLocations& f) {
         // The added row names the same person as the first two, so selecting that person has to
         // read its year.
         auto rows = GoodSalaries();
         rows.push_back({"MINISTRY", "ABERNATHY", "CORDELIA", "Analyst", 1, 0, "20x1"});
         testing::WriteXlsx(f.Salaries_File, rows);
       },
       "Salaries.xlsx row 4: year '20x1' is not a whole number"},
      {"a text salary", Action::Select,
       [](const FileLocations& f) {
         auto rows = GoodSalaries();
         rows[1][4] = CellValue("56,000");
         testing::WriteXlsx(f.Salaries_File, rows);
       },
       "Salaries.xlsx row 2: salary_paid '56,000' is not a number"},
      {"a CPI that is not a number", Action::Select,
       [](const FileLocations& f) { testing::WriteXls(f.Inflation_CPI_File, testing::CpiRows({{2019, "1,8"}, {2020, 1.2}})); },
       "Inflation_CPI.xls row 2: CPI '1,8' is not a decimal number"},
      {"a CPI year missing", Action::Select,
       [](const FileLocations& f) { testing::WriteXls(f.Inflation_CPI_File, testing::CpiRows({{2019, 1.8}})); },
       "Report written to Output/data.xls; Inflation_CPI.xls has no CPI for 2020: that year's CPI is left blank in the report",
       false},
      {"a text longer than a report cell holds", Action::Select,
       [](const FileLocations& f) {
         // 32768 characters is one more than a cell may hold. All rows get the long text, so
         // whichever person is selected brings it into the report.
         auto rows = GoodSalaries();
         for (auto& row : rows) row[3] = CellValue(std::string(32768, 'x'));
         testing::WriteFile(f.Salaries_File, InlineStringsXlsx(rows));
       },
       "Cannot write Output/data.xls: a cell text is longer than 32767 characters"},
      {"the report's folder is a file", Action::Select,
       [](const FileLocations& f) {
         // Removing the folder also removes the earlier report. The test takes its "before"
         // picture after this step, so that loss isn't blamed on the program.
         std::filesystem::remove_all(f.output.parent_path());
         testing::WriteFile(f.output.parent_path(), "in the way");
       },
       "Cannot write Output/data.xls: cannot create the folder Output: Not a directory"},
      {"the disk refuses the report", Action::Select,
       [](const FileLocations&) {
         // A file-size limit stops every writer, root too: the new report cannot be completed.
         std::signal(SIGXFSZ, SIG_IGN);
         // With the signal ignored, a write past 1024 bytes fails with an error instead of ending
         // the process. Only the soft limit is lowered: the hard one stays unlimited so the test
         // can raise the soft limit again without privileges.
         const rlimit small{1024, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &small);
       },
       "Cannot write Output/data.xls: the file is larger than the system allows"},
  };
  // clang-format on
  return cases;
}

// Everything the user can see or keep, to compare before and after.
struct Visible {
  QStringList list;
  // The file's whole contents, or empty when there is no report file.
  std::string report;
  // The names found beside the report, so that a leftover temporary file shows up as a difference.
  std::vector<std::string> output_folder;

  static Visible Of(QListView& list, const FileLocations& files) {
    Visible seen;
    for (int row = 0; row < list.model()->rowCount(); ++row) seen.list << list.model()->index(row, 0).data().toString();
    // The error_code overloads turn a missing path into false instead of an exception, so the
    // picture can be taken even when the report or its folder is gone.
    std::error_code missing;
    if (std::filesystem::is_regular_file(files.output, missing)) seen.report = testing::ReadFile(files.output);
    if (std::filesystem::is_directory(files.output.parent_path(), missing)) {
      for (const auto& entry : std::filesystem::directory_iterator(files.output.parent_path())) {
        seen.output_folder.push_back(entry.path().filename().string());
      }
    }
    return seen;
  }
};

}  // namespace

// Runs one body over the whole table. Each case gets its own folder, window and application, but
// the file-size limit belongs to the process and has to be put back by the test.
class BadInputTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsTheWindowAndItsContents_data() {
    // Passes the index because a test column needs a type known to Qt's meta-type system, which
    // int is and BadInput is not.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < BadInputs().size(); ++i) QTest::newRow(BadInputs()[i].name) << static_cast<int>(i);
  }

  void keepsTheWindowAndItsContents() {
    QFETCH(int, index);
    const BadInput& tested = BadInputs()[static_cast<std::size_t>(index)];
    testing::TempDir folder;
    const FileLocations files = FileLocations::In(folder.path());
    testing::WriteXlsx(files.Salaries_File, GoodSalaries());
    testing::WriteXls(files.Inflation_CPI_File, kGoodCpi);

    QWidget window;
    // Declared before the application, like the window, so they're destroyed after it and any
    // references it holds stay valid.
    std::ostringstream trace, errors;
    Application application(window, files, trace, errors);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* entry = window.findChild<QLineEdit*>();
    auto* list = window.findChild<QListView*>();
    QLabel* status = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->accessibleName() == "Status") status = label;
    }
    const auto search = [&](const QString& text) {
      entry->setText(text);
      QTest::keyClick(entry, Qt::Key_Return);
    };
    const auto select = [&](int row) {
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    };

    // An earlier search and selection whose list and report must survive.
    search("");
    select(0);
    // Clears away other windows, such as those opened by the first selection. The list of widgets
    // is returned by value, so deleting while looping doesn't disturb it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &window) delete top;
    }
    // Empties the stream so that the later check can't be satisfied by something written during
    // the good run.
    errors.str("");
    QVERIFY2(std::filesystem::exists(files.output), "the first selection wrote no report");

    tested.spoil(files);
    // Taken after spoiling, so the comparison covers what the program does and not what the case
    // itself did to the folder.
    const Visible before = Visible::Of(*list, files);
    if (tested.action == Action::Search) {
      search("abernathy");
    } else {
      // Selecting a row that is already selected emits no selection change, so without clearing
      // first the next line would do nothing.
      list->selectionModel()->clearSelection();
      select(0);
    }
    // Lifted before the checks, because a failing QVERIFY or QCOMPARE returns at once and would
    // leave later cases unable to write files above 1024 bytes.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);

    QVERIFY2(status->isVisible(), "nothing is said about the bad input");
    QString expected = QString(tested.message).replace("<folder>", QString::fromStdString(files.root.string()));
    // A failed search adds that the list is still the earlier one, which was not empty.
    if (tested.action == Action::Search) expected += "; the list still shows the previous search";
    QCOMPARE(status->text(), expected);
    QVERIFY2(errors.str().find(status->text().toStdString()) != std::string::npos,
             qPrintable("the error stream does not hold the status line: " + QString::fromStdString(errors.str())));
    const Visible after = Visible::Of(*list, files);
    QCOMPARE(after.list, before.list);
    // A case that only warns writes a new report, so its contents may differ; the list must still
    // be unchanged, as checked above.
    if (tested.report_kept) {
      QVERIFY2(after.report == before.report, "the earlier report was changed");
      if (std::filesystem::is_directory(files.output.parent_path())) {
        QVERIFY2(after.output_folder == before.output_folder, "something half-written was left in Output");
      }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &window) delete top;
    }

    // Still responding: once the files are good again, the next search succeeds and clears the line.
    std::error_code ignored;
    // Where a plain file took the folder's name, it is removed so the folder can be created again.
    // If nothing is there, the error is ignored.
    if (!std::filesystem::is_directory(files.output.parent_path()))
      std::filesystem::remove(files.output.parent_path(), ignored);
    // Rewriting both workbooks undoes a removed or spoiled one alike, so this step needs no
    // knowledge of the case.
    testing::WriteXlsx(files.Salaries_File, GoodSalaries());
    testing::WriteXls(files.Inflation_CPI_File, kGoodCpi);
    // Lower case against the sheet's NÚÑEZ also shows that accented letters match whatever their
    // case. The person found differs from the one selected before, so a list stuck on old results
    // fails.
    search("núñez");
    QCOMPARE(Visible::Of(*list, files).list, QStringList{"ÉLODIE NÚÑEZ, Clerk"});
    QCOMPARE(status->text(), QString("1 person found"));
  }
};

}  // namespace parvane

// Supplies a main that creates the QApplication the widgets need. The include after it brings in
// the moc output, needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(parvane::BadInputTest)
#include "bad_input_test.moc"
