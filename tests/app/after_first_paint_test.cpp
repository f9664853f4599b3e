// SPDX-License-Identifier: MIT
#include "app/after_first_paint.h"

#include <QTest>
#include <QWidget>

// Checks that an action given to AfterFirstPaint waits for the window's first paint, then runs
// once, outside that paint.
class AfterFirstPaintTest : public QObject {
  Q_OBJECT

 private slots:
  void runsOnceWhenTheLoopIsFreeAfterTheFirstPaint() {
    QWidget window;
    int runs = 0;
    bool within_a_paint = false;
    new parvane::AfterFirstPaint(window, [&] {
      ++runs;
      within_a_paint = within_a_paint || window.testAttribute(Qt::WA_WState_InPaintEvent);
    });
    // Without a show there is no paint, so waiting alone must not run it.
    QTest::qWait(20);
    QCOMPARE(runs, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    QVERIFY2(!within_a_paint, "the action ran inside the paint it waited for");

    // Later paints and shows must not repeat it.
    window.repaint();
    window.hide();
    window.show();
    QTest::qWait(20);
    QCOMPARE(runs, 1);
  }
};

QTEST_MAIN(AfterFirstPaintTest)
#include "after_first_paint_test.moc"
