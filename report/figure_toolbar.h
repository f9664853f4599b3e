// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QString>
#include <QToolBar>

#include "report/salary_chart.h"
#include "report/save_failure_words.h"

class QAction;
class QLabel;
class QMouseEvent;

namespace parvane {

// Where the Save dialog starts: `name` made safe as a file name (no folder parts, nothing hidden)
// inside `save_folder`.
QString SaveDialogStart(const QString& save_folder, const QString& name);

// Writes the figure laid out at its 1000×700 size: PDF when the path ends in ".pdf", on a page of
// 10 × 7 inches that it fills, with `title` as the document's title; PNG of 1000×700 pixels
// otherwise. The save is atomic: on failure an earlier file at `path` stays as it was. Throws
// FileError (Write) when the file cannot be written.
void SaveFigure(QCustomPlot& plot, const QString& path, const QString& title);

// SaveFigure for a figure that may be drawn smaller on screen (SetFigureDensity): saved as drawn
// at full size, titled with the chart's title, then shown as before.
void SaveFigureAtFullDensity(QCustomPlot& plot, const SalaryChart& chart, const QString& path);

// The figure's navigation: Home, Back, Forward through the views the user has seen, Pan or Zoom to
// a rectangle as the mouse's drag mode, Save (also Ctrl+S), and what lies under the cursor: the
// values of the year within half a year of it (YearReadout), elsewhere the data coordinates;
// cleared when the cursor leaves the figure. A failed save is shown in a message box worded by
// `save_failure_words`.
class FigureToolbar : public QToolBar {
  Q_OBJECT

 public:
  FigureToolbar(QCustomPlot& plot, const SalaryChart& chart, QString save_folder, QString file_name,
                SaveFailureWords save_failure_words, QWidget* parent = nullptr);

  QLabel* coordinates() const { return coordinates_; }

 public slots:
  void Home();
  void Back();
  void Forward();
  void Save();
  // Adds the view now shown to the history when it differs from the one last recorded.
  void RecordView();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The toolbar's parts, left to right.
  void AddViewActions();
  void AddDragModes();
  void AddSave();
  void AddCoordinates();
  // Mouse dragging and wheeling on the plot, and the cursor's readout.
  void BindPlot();
  QAction* AddAction(const QString& name, const QString& tip);
  void Step(std::ptrdiff_t direction);
  void UpdateHistoryActions();
  void ShowCoordinates(QMouseEvent* event);

  QCustomPlot& plot_;
  SalaryChart chart_;
  QString save_folder_;
  QString file_name_;
  SaveFailureWords save_failure_words_;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QLabel* coordinates_ = nullptr;
  std::vector<ChartView> views_;
  std::size_t current_ = 0;
};

}  // namespace parvane
