// SPDX-License-Identifier: MIT
#include "bench/search_window_driver.h"

#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <qcustomplot.h>

#include "bench/sample_workbook.h"
#include "report/figure_window.h"

namespace parvane::bench {
namespace {

// No one types a name and presses Return within this of the window's appearing: what the window
// leaves for that moment is done before the first action, as it is for a user.
constexpr int kBeforeTheFirstKeyMs = 100;

FigureWindow* NewestChartWindow(const QWidgetList& before) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* chart = qobject_cast<FigureWindow*>(top);
    if (chart && chart->isVisible() && !before.contains(top)) return chart;
  }
  return nullptr;
}

// Tells whether a widget has been painted since the watch began: an action is timed to the
// first paint of its result, as Qt does it on screen, not to one more forced after it.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintWatch() override { widget_->removeEventFilter(this); }
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  // Runs the events the action posted (layout, the update request that paints), then paints the
  // widget only where they did not.
  void UntilPainted() {
    QApplication::processEvents();
    if (!painted_) widget_->repaint();
    if (!painted_) widget_->grab();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) painted_ = true;
    return false;
  }

 private:
  QWidget* widget_;
  bool painted_ = false;
};

// The offscreen platform cannot resize windows to their hints and says so on every window.
void QuietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  qt_message_output(type, context, message);
}

}  // namespace

std::unique_ptr<QApplication> OffscreenApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "parvane_bench";
  static char* argv[] = {name, nullptr};
  qInstallMessageHandler(QuietOffscreenHints);
  return std::make_unique<QApplication>(argc, argv);
}

FileLocations WindowFolder(const std::filesystem::path& salaries, const std::filesystem::path& folder) {
  const FileLocations files = FileLocations::In(folder);
  std::filesystem::create_directories(files.output.parent_path());
  std::filesystem::remove(files.Salaries_File);
  std::filesystem::create_symlink(std::filesystem::absolute(salaries), files.Salaries_File);
  WriteSampleCpi(files.Inflation_CPI_File);
  return files;
}

SearchWindowDriver::SearchWindowDriver(const FileLocations& files) : application_(window_, files, trace_, errors_) {
  list_ = window_.findChild<QListView*>();
  window_.show();
  QTest::qWait(kBeforeTheFirstKeyMs);
}

SearchWindowDriver::~SearchWindowDriver() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top != &window_) delete top;
  }
}

int SearchWindowDriver::Search(const QString& text) {
  auto* entry = window_.findChild<QLineEdit*>();
  entry->setText(text);
  entry->setFocus();
  // The search runs inside the key's event, so the list is filled when it returns.
  QTest::keyClick(entry, Qt::Key_Return);
  PaintWatch(list_->viewport()).UntilPainted();
  return list_->model()->rowCount();
}

QWidget* SearchWindowDriver::Select(int row) {
  const QWidgetList before = QApplication::topLevelWidgets();
  list_->setCurrentIndex(list_->model()->index(row, 0));
  FigureWindow* chart = NewestChartWindow(before);
  if (!chart) {
    QApplication::processEvents();
    chart = NewestChartWindow(before);
  }
  // The chart itself, the last thing a new chart window paints.
  if (chart) PaintWatch(chart->plot()).UntilPainted();
  return chart;
}

void SearchWindowDriver::Close(QWidget* chart) {
  chart->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace parvane::bench
