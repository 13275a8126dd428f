// The window itself: its panel, status line and keys, the clicks, the
// replay mode and the windows it opens. The control table is in
// controls.cpp, the time bar in timebar.cpp, the runs' host in
// windowhost.cpp.

#include "navsim/app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <optional>

#include "common/click.h"
#include "common/fpfault.h"
#include "common/qt/placement.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/statusline.h"
#include "navsim/core/zones.h"
#include "navsim/widgets/startconditions.h"
#include "navsim/widgets/windowplaces.h"

namespace navsim {

namespace {

// Holds the status line in its place under the panel. The label's text
// changes at every cycle of a run, and a label in a layout that changes its
// text has the whole status bar and window laid out again; in here it
// has not. The place takes the label's sizes, so that a layout laid out
// for another reason gives it the room it had in the bar's layout; a
// change of its number of lines lays the bar out again at once.
class StatusPlace final : public QWidget {
 public:
  explicit StatusPlace(QLabel* label) : label_(label) {
    label->setParent(this);
    setSizePolicy(label->sizePolicy());
    lines_ = label->text().count(u'\n');
  }
  QSize sizeHint() const override { return label_->sizeHint(); }
  QSize minimumSizeHint() const override { return label_->minimumSizeHint(); }
  void setText(const QString& text) {
    label_->setText(text);
    const qsizetype lines = text.count(u'\n');
    if (lines != lines_) {
      lines_ = lines;
      updateGeometry();
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
  }

 private:
  QLabel* label_;
  qsizetype lines_ = 0;
};

}  // namespace

MainWindow::MainWindow(TForm1& form, QWidget* parent)
    : QMainWindow(parent), form_(form), canvas_(kCanvasWidth, kCanvasHeight, nav::clBtnFace), host_(*this) {
  setWindowTitle(QStringLiteral("pilotage annexe KLYM1"));
  // A file that could not be written is also said on the status line.
  form_.writeWarnings.listener = [this](const std::string& message) { host_.status(message); };
  setFont(nav::windowFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(nav::toArgb(nav::clBtnFace)));
  setPalette(pal);

  // The canvas view spans the whole panel; the scroll area shows what the
  // screen has room for. The controls and the zones keep their canvas pixels.
  static_assert(nav::kNavsimPanel.width() == kPanelWidth && nav::kNavsimPanel.height() == kPanelHeight);
  view_ = new nav::CanvasView(&canvas_.image());
  shownImage_ = canvas_.image();
  view_->setObjectName(QStringLiteral("canvas"));
  view_->setFixedSize(kPanelWidth, kPanelHeight);
  area_ = new QScrollArea(this);
  area_->setObjectName(QStringLiteral("panel"));
  area_->setFrameShape(QFrame::NoFrame);
  area_->setPalette(pal);
  area_->setWidget(view_);
  setCentralWidget(area_);
  createControls();

  // The status line, and the time bar under it.
  auto* bottom = new QWidget;
  auto* rows = new QVBoxLayout(bottom);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  status_ = new QLabel(QStringLiteral("prêt"));
  status_->setObjectName(QStringLiteral("status"));
  status_->setToolTip(QStringLiteral("Ce que fait la fenêtre : le vol en cours, comment il a fini, "
                                     "ce qu'a donné la dernière commande."));
  statusPlace_ = new StatusPlace(status_);
  rows->addWidget(statusPlace_);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("timebar"));
  rows->addWidget(bar);
  createTimeBar(bar);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(bottom, 1);

  // The flight view opens on its key; no control of the panel changes.
  flightViewAction_ = new QAction(QStringLiteral("vue de vol"), this);
  flightViewAction_->setObjectName(QStringLiteral("vueDeVol"));
  flightViewAction_->setToolTip(QStringLiteral("Ouvre la vue de vol : le plan, la trajectoire et les courbes du "
                                               "vol dans une fenêtre à part (touche F3)."));
  flightViewAction_->setShortcut(QKeySequence(Qt::Key_F3));
  connect(flightViewAction_, &QAction::triggered, this, [this] { showFlightView(); });
  addAction(flightViewAction_);
  // So does the plan editor.
  planEditorAction_ = new QAction(QStringLiteral("plan de vol"), this);
  planEditorAction_->setObjectName(QStringLiteral("editeurPlan"));
  planEditorAction_->setToolTip(QStringLiteral("Ouvre l'éditeur du plan de vol : le tableau des étapes, le plan "
                                               "vu de dessus, le profil d'altitude et le vol prévu (touche F11)."));
  planEditorAction_->setShortcut(QKeySequence(Qt::Key_F11));
  connect(planEditorAction_, &QAction::triggered, this, [this] { showPlanEditor(); });
  addAction(planEditorAction_);
  statusText_ = status_->text();

  view_->installEventFilter(this);

  const QRect available = screen()->availableGeometry();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  resize(nav::fitClient(nav::kNavsimPanel, statusBar()->sizeHint().height(), available, scrollBar));
  move(available.topLeft());
  form_.host = &host_;
  canvasVersion_ = canvas_.version();
}

MainWindow::~MainWindow() {
  if (form_.host == &host_ || (recorder_ && form_.host == &recorder_->host(host_))) form_.host = nullptr;
  if (recorder_ && form_.files == &recorder_->files()) form_.files = nullptr;
}

void MainWindow::setRecorder(SessionRecorder* recorder) {
  recorder_ = recorder;
  form_.host = recorder ? &recorder->host(host_) : &host_;
  form_.files = recorder ? &recorder->files() : nullptr;
  if (recorder) recorder->pace(host_.clock().scale(), host_.clock().paused());
}

void MainWindow::setReplayMode(const QString& journalName, QToolBar* bar) {
  replayMode_ = true;
  sessionName_ = journalName;
  setWindowTitle(windowTitle() + QStringLiteral(" — relecture de ") + journalName);
  for (QLineEdit* e : edits_) e->setReadOnly(true);
  // No run flies in a replay: the time bar has nothing to pace.
  if (auto* timeBar = findChild<QWidget*>(QStringLiteral("timebar"))) timeBar->hide();
  for (QPushButton* b : buttons_)
    b->setToolTip(b->toolTip() + QStringLiteral("\n(Relecture : le bouton montre la session, il n'agit pas.)"));
  addToolBar(Qt::BottomToolBarArea, bar);
  replayBar_ = qobject_cast<ReplayBar*>(bar);
  if (replayBar_) connect(replayBar_, &ReplayBar::positionChanged, this, &MainWindow::followReplay);
  // Room for the bar under the whole panel, where the screen has it.
  const QRect available = screen()->availableGeometry();
  resize(width(), std::min(height() + bar->sizeHint().height(), available.height()));
}

void MainWindow::showFlightView() {
  if (!flightView_) {
    if (replayBar_) {
      // The whole session, flown once more beside the replay's own.
      nav::FpFlagsGuard keepFlags;
      flyJournalInto(replayBar_->journal(), flightModel_);
    } else {
      flightModel_.takePlan(form_);
    }
    flightView_ = std::make_unique<FlightViewWindow>(flightModel_);
    flightView_->setFont(font());
    if (!sessionName_.isEmpty()) flightView_->setSessionName(sessionName_);
    flightView_->setDecimalSeparator(form_.decimalSeparator);
    // Between runs the plan may be loaded again.
    flightView_->beforeRefresh = [this] {
      if (!running_ && !replayMode_) flightModel_.takePlan(form_);
    };
    connect(flightView_.get(), &FlightViewWindow::timeChosen, this, [this](double t) {
      if (replayBar_) {
        replayBar_->seekTime(t);
      } else {
        flightModel_.setCursor(t);
        flightView_->refresh();
      }
    });
    connect(flightView_.get(), &FlightViewWindow::editPlanRequested, this, &MainWindow::showPlanEditor);
    if (replayBar_) {
      flightView_->setFollowsReplay(true);
      followReplay(replayBar_->timeline().cycle());
    }
    placeFurtherWindow(*flightView_, QStringLiteral("vueDeVol"));
  }
  flightView_->show();
  flightView_->raise();
  flightView_->activateWindow();
}

void MainWindow::placeFurtherWindow(QWidget& window, const QString& name) {
  if (!restorePlace(window, name)) nav::openBeside(*this, window);
  rememberPlace(window, name);
  shareRunKeys(window);
}

void MainWindow::shareRunKeys(QWidget& other) {
  for (QAction* a : speeds_->actions()) other.addAction(a);
  for (QAction* a : {pause_, stop_, restore_, flightViewAction_, planEditorAction_}) other.addAction(a);
}

void MainWindow::showPlanEditor() {
  if (replayMode_) return;
  if (!planEditor_) {
    PreviewSource source;
    source.conditions = [this] { return form_.edit; };
    source.separator = form_.decimalSeparator;
    source.origin = QStringLiteral("les cases de la fenêtre principale");
    planEditor_ = std::make_unique<PlanEditor>(std::move(source));
    planEditor_->setFont(font());
    placeFurtherWindow(*planEditor_, QStringLiteral("editeurDePlan"));
    planEditor_->show();
    planEditor_->openWorkingPlan();
  }
  planEditor_->show();
  planEditor_->raise();
  planEditor_->activateWindow();
}

void MainWindow::followReplay(long cycle) {
  if (!flightView_) return;
  const auto& samples = flightModel_.samples();
  // The replay's cycles are the model's samples, one for one.
  const size_t c = static_cast<size_t>(std::max(0L, cycle));
  flightModel_.setCursor(c == 0 || samples.empty() ? 0 : samples[std::min(c, samples.size()) - 1].time);
  flightView_->refresh();
}

void MainWindow::showStatusText(const std::string& text) { setStatus(QString::fromStdString(text)); }

void MainWindow::click(const std::function<void()>& handler, std::optional<RunKind> run) {
  if (running_ || replayMode_) return;  // a click delivered while a run waits, or in a replay: not taken
  const bool isRun = run.has_value();
  form_.commandNote.clear();
  form_.editInError = 0;
  const int notesBefore = notesSaid_;
  if (isRun) {
    running_ = true;
    stopRequested_ = false;
    host_.clock().setPaused(false);
    setControlsEnabled(false);
    run_ = *run;
    runEndShown_ = false;
    note_.clear();
    setStatus(QString::fromStdString(runStartText(run_)));
  }
  // The boxes of a start are kept for F2 once its set-up has passed: a start
  // refused on its boxes is not the last start.
  const std::array<std::string, kEditBoxes> boxes = form_.edit;
  const long startedBefore = host_.runsStarted();
  const std::optional<std::string> error = nav::press(handler);
  nav::FpFlagsGuard keepFlags;
  std::fflush(stdout);
  if (isRun && *run == RunKind::Start && host_.runsStarted() != startedBefore && !saveConditions(boxes))
    setNote("départ non enregistré dans " + conditionsFile().toStdString());
  if (isRun) {
    running_ = false;
    stopRequested_ = false;
    setPaused(false);
    setControlsEnabled(true);
    if (!runEndShown_) {
      if (!error)
        setStatus(QStringLiteral("prêt"));
      else
        showRunEnd(RunEnd::Error, form_.t, *error);
    } else if (error && lastEnd_ != RunEnd::Error) {
      // A failure after the run had ended (closing its log).
      setStatus(statusText_ + QStringLiteral(" ; puis erreur : ") + QString::fromStdString(*error));
    }
  }
  // What the command has to say replaces the status line, with the notes said
  // during it (a file that could not be written).
  if (!form_.commandNote.empty()) {
    if (notesSaid_ == notesBefore) note_.clear();
    setStatus(QString::fromStdString(form_.commandNote));
  }
  showModel();
  if (error && form_.editInError >= 1 && form_.editInError <= kEditBoxes) pointAtEdit(form_.editInError);
  if (error) nav::showErrorBox(this, *error);
  if (closeRequested_ || interruptRequested_) close();
}

RunMoment MainWindow::moment(double t) const { return {run_, t, form_.ivoy, form_.z}; }

void MainWindow::setStatus(const QString& text) {
  statusText_ = text;
  static_cast<StatusPlace*>(statusPlace_)->setText(note_.isEmpty() ? text : text + QStringLiteral(" — ") + note_);
}

void MainWindow::setNote(std::string_view text) {
  ++notesSaid_;
  note_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  setStatus(statusText_);
}

void MainWindow::showRunProgress() {
  if (!running_ || stopRequested_) return;
  setStatus(QString::fromStdString(runProgressText(moment(form_.t), form_.decimalSeparator,
                                                   paceText(host_.clock().scale()), host_.clock().paused())));
}

void MainWindow::showRunEnd(RunEnd why, double t, std::string_view message) {
  runEndShown_ = true;
  lastEnd_ = why;
  setStatus(QString::fromStdString(runEndText(moment(t), why, message, form_.decimalSeparator)));
}

void MainWindow::interrupt(int) {
  interruptRequested_ = true;
  if (!running_) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run ends after its current cycle; the window closes after it.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  // A plan being edited is asked about first: keeping its edits keeps the
  // window open. A signal does not wait for an answer.
  if (planEditor_ && !interruptRequested_ && !planEditor_->close()) {
    event->ignore();
    return;
  }
  if (planEditor_ && interruptRequested_) planEditor_->hide();
  if (flightView_) flightView_->close();
  event->accept();
}
}  // namespace navsim
