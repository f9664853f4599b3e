// SPDX-License-Identifier: MIT
#pragma once

#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "app/file_locations.h"
#include "data/salary_history.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QScrollBar;
class QSpacerItem;
class QWidget;

namespace parvane {

class PeopleListModel;

// The search window's controller: lays out the main window, searches on Return and builds the
// selected person's history, report and chart. The widgets belong to the main window.
class Application {
 public:
  Application(QWidget& main_window, FileLocations files, std::ostream& trace = std::cout,
              std::ostream& errors = std::cerr);

  // Return, anywhere in the main window: lists the people matching the search text.
  void Lookup();
  // A change of the list's selection: history, report, chart.
  void WriteData();
  HistoryResult ReadData(const std::string& full_name);

  const std::optional<std::string>& specific_search() const { return specific_search_; }

 private:
  // The window's parts, built in this order.
  void PaintBackground();
  void BindReturn();
  void BuildStatusLine();
  void SetIcon();
  void BuildEntry(QBoxLayout& column);
  // The list, its scroll bar beside it and the row they are placed in on the first search.
  void BuildResultsList(QBoxLayout& column);
  void LinkScrollBar();
  void BindSelection();
  QSpacerItem* StartSizeSlack() const;

  void PlaceResults();
  void ShowStatus(const std::string& text);
  // Written to the error stream as well.
  void ShowProblem(const std::string& text);
  // Back to what the last search found, or nothing before the first.
  void ShowSearchAnswer();

  QWidget& window_;
  FileLocations files_;
  std::ostream& trace_;
  std::ostream& errors_;

  QLineEdit* search_ = nullptr;
  QScrollBar* scrollbar_ = nullptr;
  QListView* listbox_ = nullptr;
  PeopleListModel* people_ = nullptr;
  QLabel* status_ = nullptr;
  QBoxLayout* results_row_ = nullptr;
  bool results_placed_ = false;
  std::string search_answer_;
  std::optional<std::string> specific_search_;
};

}  // namespace parvane
