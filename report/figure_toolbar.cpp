// SPDX-License-Identifier: MIT
#include "report/figure_toolbar.h"

#include <filesystem>
#include <optional>
#include <string>

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSizePolicy>
#include <QTimer>

#include "report/year_readout.h"
#include "workbook/atomic_file.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

// Used when a name has nothing left that can stand in a file name.
constexpr const char* kFallbackFileName = "figure";
// The figure's size as the user sees it on paper: 10 by 7 inches, so its 1000×700 layout is
// drawn at 100 dots per inch.
constexpr double kFigureWidthInches = 10;
constexpr double kFigureHeightInches = 7;
// Precision of the cursor's coordinates: a year to a tenth needs five digits, a salary six.
constexpr int kCoordinateDigits = 6;

bool IsPdf(const QString& path) { return path.endsWith(".pdf", Qt::CaseInsensitive); }

QString SafeFileName(const QString& name) {
  QString safe;
  for (QChar c : name) {
    // Folder separators would move the file elsewhere; the others are refused by some file systems.
    const bool forbidden = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                           c == '>' || c == '|' || c.category() == QChar::Other_Control;
    safe += forbidden ? QChar('_') : c;
  }
  safe = safe.trimmed();
  // A leading dot hides the file, and ".." names the parent folder.
  while (safe.startsWith('.')) safe.remove(0, 1);
  return safe.isEmpty() ? QString(kFallbackFileName) : safe;
}

}  // namespace

QString SaveDialogStart(const QString& save_folder, const QString& name) {
  return QDir(save_folder).filePath(SafeFileName(name));
}

// QCustomPlot's own savePdf makes the page as many points as the figure has pixels, 13.9 × 9.7
// inches for 1000×700: the figure is drawn here onto a page of its size in inches instead.
bool SavePdf(QCustomPlot& plot, const QString& path, const QString& title) {
  // The file is held here because the PDF writer does not say when its writes failed.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QPdfWriter pdf(&file);
  pdf.setTitle(title);
  pdf.setResolution(qRound(kFigureWidth / kFigureWidthInches));
  pdf.setPageLayout(QPageLayout(
      QPageSize(QSizeF(kFigureWidthInches, kFigureHeightInches), QPageSize::Inch, QString(), QPageSize::ExactMatch),
      QPageLayout::Portrait, QMarginsF()));
  QCPPainter painter;
  if (!painter.begin(&pdf)) return false;
  painter.setMode(QCPPainter::pmVectorized);
  painter.setWindow(0, 0, kFigureWidth, kFigureHeight);
  plot.toPainter(&painter, kFigureWidth, kFigureHeight);
  if (!painter.end()) return false;
  file.close();
  return file.error() == QFileDevice::NoError;
}

void SaveFigure(QCustomPlot& plot, const QString& path, const QString& title) {
  const std::filesystem::path target = path.toStdString();
  // Written beside the target and renamed over it, so a failed save leaves the earlier figure.
  SaveAtomically(target, [&](const std::filesystem::path& temporary) {
    const QString file = QString::fromStdString(temporary.string());
    const bool saved = IsPdf(path) ? SavePdf(plot, file, title) : plot.savePng(file, kFigureWidth, kFigureHeight);
    if (!saved)
      throw WriteError(target, "", IsPdf(path) ? "the PDF could not be written" : "the PNG could not be written");
  });
}

void SaveFigureAtFullDensity(QCustomPlot& plot, const SalaryChart& chart, const QString& path) {
  const double shown_density = FigureDensity(plot);
  SetFigureDensity(plot, chart, 1);
  const auto show_again = qScopeGuard([&plot, &chart, shown_density] {
    SetFigureDensity(plot, chart, shown_density);
    plot.replot();
  });
  SaveFigure(plot, path, chart.title->text());
}

FigureToolbar::FigureToolbar(QCustomPlot& plot, const SalaryChart& chart, QString save_folder, QString file_name,
                             SaveFailureWords save_failure_words, QWidget* parent)
    : QToolBar(parent),
      plot_(plot),
      chart_(chart),
      save_folder_(std::move(save_folder)),
      file_name_(std::move(file_name)),
      save_failure_words_(std::move(save_failure_words)),
      views_{chart.home} {
  setObjectName("Navigation");
  setMovable(false);
  AddViewActions();
  addSeparator();
  AddDragModes();
  addSeparator();
  AddSave();
  AddCoordinates();
  BindPlot();
  UpdateHistoryActions();
}

void FigureToolbar::AddViewActions() {
  connect(AddAction("Home", tr("Reset the original view")), &QAction::triggered, this, &FigureToolbar::Home);
  back_ = AddAction("Back", tr("Back to the previous view"));
  connect(back_, &QAction::triggered, this, &FigureToolbar::Back);
  forward_ = AddAction("Forward", tr("Forward to the next view"));
  connect(forward_, &QAction::triggered, this, &FigureToolbar::Forward);
}

void FigureToolbar::AddDragModes() {
  auto* modes = new QActionGroup(this);
  QAction* pan = AddAction("Pan", tr("Drag to pan, wheel to zoom"));
  QAction* zoom = AddAction("Zoom", tr("Drag a rectangle to zoom into"));
  for (QAction* mode : {pan, zoom}) {
    mode->setCheckable(true);
    modes->addAction(mode);
  }
  pan->setChecked(true);
  connect(pan, &QAction::triggered, this, [this] { plot_.setSelectionRectMode(QCP::srmNone); });
  connect(zoom, &QAction::triggered, this, [this] { plot_.setSelectionRectMode(QCP::srmZoom); });
}

void FigureToolbar::AddSave() {
  QAction* save = AddAction("Save", tr("Save the figure as PNG or PDF"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, &FigureToolbar::Save);
}

// At the toolbar's far end.
void FigureToolbar::AddCoordinates() {
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(spacer);
  coordinates_ = new QLabel(this);
  coordinates_->setObjectName("Coordinates");
  coordinates_->setAccessibleName("Coordinates");
  addWidget(coordinates_);
}

void FigureToolbar::BindPlot() {
  plot_.setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_.setSelectionRectMode(QCP::srmNone);
  // The plot changes its ranges only after it has told of the event, so the view is read once the
  // event is done.
  const auto record_later = [this] { QTimer::singleShot(0, this, &FigureToolbar::RecordView); };
  connect(&plot_, &QCustomPlot::mouseRelease, this, record_later);
  connect(&plot_, &QCustomPlot::mouseWheel, this, record_later);
  connect(&plot_, &QCustomPlot::mouseMove, this, &FigureToolbar::ShowCoordinates);
  plot_.installEventFilter(this);
}

bool FigureToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &plot_ && event->type() == QEvent::Leave) coordinates_->clear();
  return QToolBar::eventFilter(watched, event);
}

QAction* FigureToolbar::AddAction(const QString& name, const QString& tip) {
  QAction* action = addAction(name);
  action->setObjectName(name);
  action->setToolTip(tip);
  action->setStatusTip(tip);
  if (QWidget* button = widgetForAction(action)) {
    button->setObjectName(name);
    button->setAccessibleName(name);
  }
  return action;
}

void FigureToolbar::Home() {
  ShowView(chart_, chart_.home);
  RecordView();
}

void FigureToolbar::Back() { Step(-1); }
void FigureToolbar::Forward() { Step(+1); }

void FigureToolbar::Step(std::ptrdiff_t direction) {
  // A view reached by a gesture not yet recorded is kept, so Forward can return to it.
  RecordView();
  const auto target = static_cast<std::ptrdiff_t>(current_) + direction;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(views_.size())) return;
  current_ = static_cast<std::size_t>(target);
  ShowView(chart_, views_[current_]);
  UpdateHistoryActions();
}

void FigureToolbar::RecordView() {
  const ChartView now = CurrentView(chart_);
  if (now == views_[current_]) return;
  views_.resize(current_ + 1);
  views_.push_back(now);
  current_ = views_.size() - 1;
  UpdateHistoryActions();
}

void FigureToolbar::UpdateHistoryActions() {
  back_->setEnabled(current_ > 0);
  forward_->setEnabled(current_ + 1 < views_.size());
}

void FigureToolbar::ShowCoordinates(QMouseEvent* event) {
  QCPAxisRect* rect = plot_.axisRectAt(event->position());
  if (!rect) {
    coordinates_->clear();
    return;
  }
  const double x = rect->axis(QCPAxis::atBottom)->pixelToCoord(event->position().x());
  if (const std::optional<std::string> year = YearReadout(chart_.series, x)) {
    coordinates_->setText(QString::fromStdString(*year));
    return;
  }
  const double y = rect->axis(QCPAxis::atLeft)->pixelToCoord(event->position().y());
  coordinates_->setText(QString("x=%1 y=%2").arg(x, 0, 'g', kCoordinateDigits).arg(y, 0, 'g', kCoordinateDigits));
}

void FigureToolbar::Save() {
  QFileDialog dialog(parentWidget(), tr("Save the figure"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters{tr("PNG image (*.png)"), tr("PDF document (*.pdf)")};
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix("png");
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString& filter) {
    dialog.setDefaultSuffix(filter == filters[1] ? "pdf" : "png");
  });
  const QString start = SaveDialogStart(save_folder_, file_name_);
  dialog.setDirectory(QFileInfo(start).path());
  dialog.selectFile(QFileInfo(start).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString path = dialog.selectedFiles().constFirst();
  // The dialog adds its default suffix only to a name without any, and names with initials
  // ("J. R. SMITH") seem to have one.
  if (!IsPdf(path) && !path.endsWith(".png", Qt::CaseInsensitive))
    path += dialog.selectedNameFilter() == filters[1] ? ".pdf" : ".png";
  try {
    SaveFigureAtFullDensity(plot_, chart_, path);
  } catch (const FileError& error) {
    const std::string words = save_failure_words_ ? save_failure_words_(error) : std::string(error.what());
    QMessageBox::warning(parentWidget(), tr("Save the figure"), QString::fromStdString(words));
  }
}

}  // namespace parvane
