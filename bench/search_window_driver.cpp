// SPDX-License-Identifier: MIT
#include "bench/search_window_driver.h"

#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "bench/sample_workbook.h"

namespace parvane::bench {
namespace {

QWidget* NewestChartWindow(const QWidgetList& before) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && !before.contains(top) && top->windowTitle().startsWith("Figure ")) return top;
  }
  return nullptr;
}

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
  QApplication::processEvents();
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
  QTest::keyClick(entry, Qt::Key_Return);
  // The layout the first search asks for, then one paint of the window with its list.
  QApplication::processEvents();
  window_.grab();
  return list_->model()->rowCount();
}

QWidget* SearchWindowDriver::Select(int row) {
  const QWidgetList before = QApplication::topLevelWidgets();
  list_->setCurrentIndex(list_->model()->index(row, 0));
  QApplication::processEvents();
  QWidget* chart = NewestChartWindow(before);
  if (chart) chart->grab();
  return chart;
}

void SearchWindowDriver::Close(QWidget* chart) {
  chart->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace parvane::bench
