// SPDX-License-Identifier: MIT
#include "report/chart_series.h"

#include <cmath>

#include <QTest>

#include "workbook/file_error.h"

using parvane::CellValue;
using parvane::ChartSeriesFromTable;
using parvane::FileError;
using parvane::Table;
using Column = std::vector<CellValue>;

// Checks how ChartSeriesFromTable turns a report table into the number series that a chart draws,
// and which cells it refuses. Report builds a table from the four columns under test and fills the
// rest with constants. One test compares a good table's series value by value; the other is driven
// by rows that each hold one bad cell or lack a column, and expects a FileError naming the place
// and the problem. The metatype lets Table travel through the test data columns.
Q_DECLARE_METATYPE(Table)

namespace {

const std::filesystem::path kSource = "Output/data.xls";

// The report's columns in the order the report writer puts them.
Table Report(Column years, Column salaries, Column cpis, Column changes) {
  // The row count is taken before years is moved into the table; the filler columns need it to
  // match the others in length.
  const std::size_t rows = years.size();
  const auto text_column = [rows](const char* text) { return Column(rows, CellValue(text)); };
  return Table(
      kSource,
      {"employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year", "CPI",
       "salary_change"},
      {text_column("MINISTRY"), text_column("QUILL"), text_column("MARGOT"), text_column("Clerk"), std::move(salaries),
       Column(rows, CellValue(0.0)), std::move(years), std::move(cpis), std::move(changes)});
}

bool SameSeries(const std::vector<double>& found, const std::vector<double>& expected) {
  if (found.size() != expected.size()) return false;
  // NaN compares unequal to itself, so two NaNs at the same index are matched by hand; other
  // values must be exactly equal.
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!(found[i] == expected[i] || (std::isnan(found[i]) && std::isnan(expected[i])))) return false;
  return true;
}

}  // namespace

class ChartSeriesTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsTheFourSeriesInRowOrder() {
    // Blank CPI and salary_change cells become NaN and keep their place, so the series stay
    // aligned by row.
    const Table report = Report({2018, "2019", 2021}, {50000, 52000.5, 51000}, {2.4, "", 1.2}, {2.4, "", -1.9});
    const auto series = ChartSeriesFromTable(report);
    const double nan = std::nan("");
    QVERIFY2(SameSeries(series.year_ticks, {2018, 2019, 2021}), "years, text of digits included, in row order");
    QVERIFY2(SameSeries(series.salaries, {50000, 52000.5, 51000}), "salaries in row order");
    QVERIFY2(SameSeries(series.CPIs, {2.4, nan, 1.2}), "CPIs with a blank read as missing");
    QVERIFY2(SameSeries(series.salary_changes, {2.4, nan, -1.9}), "salary changes with a blank read as missing");
    QCOMPARE(series.year_column, std::string("year"));
    QCOMPARE(series.salary_column, std::string("salary_paid"));
  }

  void RefusesCellsThatAreNotNumbers_data() {
    QTest::addColumn<Table>("report");
    QTest::addColumn<QString>("place");
    // Places count the header as row 1, so the first data cell is row 2 and "abc" at index 1 is
    // row 3.
    QTest::addColumn<QString>("problem");
    // clang-format off
    QTest::newRow("CPI text") << Report({2018, 2019}, {1, 2}, {2.4, "abc"}, {1, 2}) << "column 'CPI' row 3"
                              << "'abc' is not a number";
    QTest::newRow("salary change text") << Report({2018, 2019}, {1, 2}, {2.4, 1}, {"n/a", 2})
                                        << "column 'salary_change' row 2" << "'n/a' is not a number";
    QTest::newRow("year blank") << Report({2018, ""}, {1, 2}, {2.4, 1}, {1, 2}) << "column 'year' row 3"
                                << "'' is not a number";
    QTest::newRow("year not all digits") << Report({"2018", "20l9"}, {1, 2}, {2.4, 1}, {1, 2})
                                         << "column 'year' row 3" << "'20l9' is not a number";
    QTest::newRow("year with a sign") << Report({"-2018", 2019}, {1, 2}, {2.4, 1}, {1, 2}) << "column 'year' row 2"
                                      << "'-2018' is not a number";
    QTest::newRow("salary blank") << Report({2018, 2019}, {1, ""}, {2.4, 1}, {1, 2}) << "column 'salary_paid' row 3"
                                  << "'' is not a number";
    // Text of digits is accepted for a year, as "2019" is above, but not for a salary.
    QTest::newRow("salary as digits text") << Report({2018, 2019}, {"85000", 2}, {2.4, 1}, {1, 2})
                                           << "column 'salary_paid' row 2" << "'85000' is not a number";
    // A missing column has no cell to point at, so the place is empty.
    QTest::newRow("CPI column missing")
        << Table(kSource, {"year", "salary_paid", "salary_change"}, {{2018}, {1}, {1}}) << ""
        << "no column headed 'CPI'";
    // clang-format on
  }

  void RefusesCellsThatAreNotNumbers() {
    QFETCH(Table, report);
    QFETCH(QString, place);
    QFETCH(QString, problem);
    try {
      ChartSeriesFromTable(report);
      // Reached only when nothing was thrown; QFAIL records the failure and returns.
      QFAIL("a bad report was read without an error");
    } catch (const FileError& error) {
      QCOMPARE(error.kind(), FileError::Kind::Content);
      QCOMPARE(error.file(), kSource);
      QCOMPARE(QString::fromStdString(error.place()), place);
      QCOMPARE(QString::fromStdString(error.problem()), problem);
    }
  }
};

QTEST_APPLESS_MAIN(ChartSeriesTest)
#include "chart_series_test.moc"
