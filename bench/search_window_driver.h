// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include <QWidget>

#include "app/application.h"
#include "app/file_locations.h"

class QApplication;
class QListView;

namespace parvane::bench {

// The real search window on Qt's offscreen platform, driven as a user drives it: a key event
// for Return, a change of the list's current entry for a selection. Each action returns once
// the result is on screen (the list or the new chart window painted), so a timing around it is
// what the user waits for. The window is given the moment after it appears that a user takes to
// start typing.
class SearchWindowDriver {
 public:
  explicit SearchWindowDriver(const FileLocations& files);
  ~SearchWindowDriver();

  // Types `text` into the entry and presses Return; returns the number of entries listed.
  int Search(const QString& text);
  // Selects the list's entry at `row`; returns the chart window it opened, painted, or nullptr.
  QWidget* Select(int row);
  // Closes a chart window as its close button does and lets Qt delete it.
  static void Close(QWidget* chart);

 private:
  QWidget window_;
  std::ofstream trace_{"/dev/null"};
  std::ofstream errors_{"/dev/null"};
  Application application_;
  QListView* list_ = nullptr;
};

// A QApplication on the offscreen platform (unless another platform was asked for), for the
// window cases and the soak; it must outlive every widget.
std::unique_ptr<QApplication> OffscreenApplication();

// A program folder for the window cases: the salaries workbook linked in, a small CPI table.
FileLocations WindowFolder(const std::filesystem::path& salaries, const std::filesystem::path& folder);

}  // namespace parvane::bench
