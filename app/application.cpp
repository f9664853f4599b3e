// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QWidget>

#include "app/accented_rows.h"
#include "app/after_first_paint.h"
#include "app/busy_cursor.h"
#include "app/people_list_model.h"
#include "app/typing_to_entry.h"
#include "app/user_text.h"
#include "data/name_search.h"
#include "report/chart_warm_up.h"
#include "report/figure_window.h"
#include "report/report_workbook.h"
#include "report/verdict_text.h"

namespace parvane {
namespace {

constexpr int kEntryCharacters = 60;
constexpr int kListCharacters = 75;
constexpr int kListLines = 12;
constexpr QSize kStartSize(500, 300);
// Above and below the entry.
constexpr int kEntrySpace = 20;

// Qt reads .ico files through its image plugin; a missing plugin or a broken file gives a null icon.
QIcon LoadIcon(const std::filesystem::path& file) {
  const QString name = QString::fromStdString(file.string());
  // QIcon decodes its file late, so a QIcon made from a broken file would not be null; decoding
  // the image here first is what reveals it.
  if (!QFileInfo::exists(name) || QImageReader(name).read().isNull()) return {};
  return QIcon(name);
}

}  // namespace

Application::Application(QWidget& main_window, FileLocations files, std::ostream& trace, std::ostream& errors)
    : window_(main_window), files_(std::move(files)), trace_(trace), errors_(errors) {
  window_.setWindowTitle("Parvane: Quillmarsh Salary VS Inflation");
  window_.resize(kStartSize);
  PaintBackground();
  BindReturn();
  auto* column = new QVBoxLayout(&window_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made before the icon is loaded, which may have a problem to show; laid out last, at the bottom.
  BuildStatusLine();
  SetIcon();
  BuildEntry(*column);
  BuildResultsList(*column);
  LinkScrollBar();
  column->addItem(StartSizeSlack());
  column->addWidget(status_);
  BindSelection();
  // The first chart of a run would otherwise load its fonts and icons while the user waits for it.
  new AfterFirstPaint(window_, [] { WarmUpChartDrawing(); });
}

// The black the start size leaves below the list, its status line showing one line; yielded to
// the list when the status line wraps, and kept before the first search so the entry stays at
// the top. A taller window's height goes to the list alone.
QSpacerItem* Application::StartSizeSlack() const {
  const QMargins status_margins = status_->contentsMargins();
  const int status_line = status_->fontMetrics().height() + status_margins.top() + status_margins.bottom();
  const int used = kEntrySpace + search_->minimumHeight() + kEntrySpace + listbox_->minimumHeight() + status_line;
  return new QSpacerItem(0, std::max(0, kStartSize.height() - used), QSizePolicy::Minimum, QSizePolicy::Preferred);
}

void Application::PaintBackground() {
  QPalette background = window_.palette();
  background.setColor(QPalette::Window, Qt::black);
  window_.setPalette(background);
  window_.setAutoFillBackground(true);
}

void Application::BindReturn() {
  // The main Return key and the keypad's Enter are separate key codes in Qt, so each gets its own
  // shortcut.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), &window_);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window_, [this] { Lookup(); });
  }
}

void Application::BuildStatusLine() {
  status_ = new QLabel(&window_);
  status_->setAccessibleName("Status");
  QPalette status_colours = status_->palette();
  status_colours.setColor(QPalette::WindowText, QColor(0xf0, 0xc6, 0x74));
  status_->setPalette(status_colours);
  status_->setContentsMargins(10, 2, 10, 4);
  // Wrapped within the window's width: a long message never widens the window.
  status_->setWordWrap(true);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->hide();
}

void Application::SetIcon() {
  const QIcon icon = LoadIcon(files_.iconpath);
  if (icon.isNull()) {
    ShowProblem(IconWarningText(files_.iconpath, files_.root));
  } else {
    // Set on the application, so it is the default for windows that set none of their own.
    QApplication::setWindowIcon(icon);
  }
}

void Application::BuildEntry(QBoxLayout& column) {
  search_ = new QLineEdit(&window_);
  search_->setAccessibleName("Search");
  search_->setPlaceholderText(QString::fromStdString(SearchHintText()));
  search_->setFixedWidth(search_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kEntryCharacters);
  // The entry centres its line, so the room for the accents goes above and below it.
  search_->setFixedHeight(search_->sizeHint().height() + 2 * AccentOvershoot(search_->font()));
  column.addSpacing(kEntrySpace);
  column.addWidget(search_, 0, Qt::AlignHCenter);
  column.addSpacing(kEntrySpace);
}

void Application::BuildResultsList(QBoxLayout& column) {
  scrollbar_ = new QScrollBar(Qt::Vertical, &window_);
  scrollbar_->hide();

  people_ = new PeopleListModel(&window_);
  listbox_ = new QListView(&window_);
  listbox_->setAccessibleName("Results");
  listbox_->setModel(people_);
  listbox_->setSelectionMode(QAbstractItemView::SingleSelection);
  listbox_->setUniformItemSizes(true);
  listbox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listbox_->setItemDelegate(new AccentedRowDelegate(listbox_));
  new TypingToEntry(*search_, *listbox_);
  const QFontMetrics metrics = listbox_->fontMetrics();
  const int frame = 2 * listbox_->frameWidth();
  // 12 rows at the start size; a taller window gives the list the rest.
  listbox_->setMinimumHeight(AccentedRowHeight(listbox_->font()) * kListLines + frame);
  // The list asks for 75 characters but yields to the window's width, keeping its scroll bar in view.
  listbox_->setMinimumWidth(0);
  listbox_->resize(metrics.horizontalAdvance(QLatin1Char('0')) * kListCharacters + frame, listbox_->height());
  listbox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  listbox_->hide();

  // Empty until the first search places the list and its bar in it.
  results_row_ = new QHBoxLayout;
  results_row_->setContentsMargins(0, 0, 0, 0);
  results_row_->setSpacing(0);
  column.addLayout(results_row_, 1);
}

// The list reports its vertical scrolling to the separate scroll bar, and the bar scrolls the list.
void Application::LinkScrollBar() {
  QScrollBar* inner = listbox_->verticalScrollBar();
  QObject::connect(inner, &QScrollBar::rangeChanged, scrollbar_, &QScrollBar::setRange);
  QObject::connect(inner, &QScrollBar::valueChanged, scrollbar_, &QScrollBar::setValue);
  // Forwarding both ways does not loop, because setValue emits valueChanged only when the value
  // differs.
  QObject::connect(scrollbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  // rangeChanged carries only the minimum and maximum, so the page step, which sizes the handle,
  // is fetched separately.
  QObject::connect(inner, &QScrollBar::rangeChanged, scrollbar_,
                   [this, inner] { scrollbar_->setPageStep(inner->pageStep()); });
}

void Application::BindSelection() {
  // setModel gives the view a new selection model, so this connection must follow the setModel
  // call in BuildResultsList.
  QObject::connect(listbox_->selectionModel(), &QItemSelectionModel::selectionChanged, &window_,
                   [this] { WriteData(); });
}

void Application::Lookup() {
  BusyCursor busy;
  // The read holds the event loop, so the line is painted now or not at all until it ends.
  ShowStatus(SearchingText(files_.Salaries_File, files_.root));
  // Gives the newly shown label its place at once; repaint would otherwise draw it with its old
  // geometry.
  window_.layout()->activate();
  status_->repaint();

  const QString search_text = search_->text();
  std::vector<ListEntry> entries;
  try {
    entries = FindPeople(files_.Salaries_File, ParseSearchText(search_text));
  } catch (const std::exception& error) {
    // The list and search_answer_ have not been touched yet, so they keep the previous search;
    // rows in the list decide whether the text says so.
    ShowProblem(SearchFailureText(error, files_.root, people_->rowCount() > 0));
    return;
  }
  PlaceResults();
  const std::size_t found = entries.size();
  people_->SetEntries(std::move(entries));
  search_answer_ = SearchAnswerText(found, search_text.toStdString());
  ShowSearchAnswer();
}

void Application::PlaceResults() {
  if (results_placed_) return;
  results_row_->addSpacing(10);
  results_row_->addWidget(listbox_, 1);
  results_row_->addSpacing(10);
  auto* bar_column = new QVBoxLayout;
  bar_column->setContentsMargins(0, 23, 0, 23);
  bar_column->addWidget(scrollbar_);
  results_row_->addLayout(bar_column);
  results_row_->addSpacing(10);
  listbox_->show();
  scrollbar_->show();
  results_placed_ = true;
}

HistoryResult Application::ReadData(const std::string& full_name) {
  // The parvane:: qualifier is needed: inside the class, the plain name finds this member and not
  // the free function.
  return parvane::ReadData(files_.Salaries_File, files_.Inflation_CPI_File, full_name, trace_);
}

void Application::WriteData() {
  const QModelIndexList selected = listbox_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  BusyCursor busy;
  const std::string full_name = people_->entry(selected.front().row()).full_name;
  specific_search_ = full_name;
  try {
    HistoryResult result = ReadData(full_name);
    ComputeSalaryChanges(result);
    WriteReport(result.history, files_.output);
    const Table report = ReadReport(files_.output);
    if (report.row_count() > 0) {
      const std::optional<VerdictLine> verdict =
          VerdictLineForHistory(result, ShownFileName(files_.Inflation_CPI_File, files_.root));
      OpenChartWindow(report, QString::fromStdString(full_name),
                      QString::fromStdString(files_.output.parent_path().string()), verdict, &window_,
                      &SaveFailureText);
    }
    const std::string note = SelectionNoteText(full_name, result, report, files_);
    const std::string status = SelectionStatusText(note, files_.output, files_.root);
    if (note.empty()) {
      ShowStatus(status);
    } else {
      ShowProblem(status);
    }
  } catch (const std::exception& error) {
    ShowProblem(FailureText(error, files_.root));
  }
}

void Application::ShowStatus(const std::string& text) {
  status_->setText(QString::fromStdString(text));
  status_->setToolTip(status_->text());
  status_->show();
}

void Application::ShowProblem(const std::string& text) {
  errors_ << text << std::endl;
  ShowStatus(text);
}

void Application::ShowSearchAnswer() {
  if (search_answer_.empty()) {
    status_->clear();
    status_->setToolTip({});
    status_->hide();
  } else {
    ShowStatus(search_answer_);
  }
}

}  // namespace parvane
