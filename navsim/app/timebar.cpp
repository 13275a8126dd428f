// The time bar under the status line: the speeds of the runs and their
// keys, pause and resume, the stop, and the last start's conditions put
// back.

#include "navsim/app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "navsim/core/clocks.h"
#include "navsim/core/statusline.h"
#include "navsim/widgets/startconditions.h"

namespace navsim {

namespace {

// The speeds of the time bar, in its order, each with its key.
struct SpeedChoice {
  // Passed to setSpeed and stored as the action's data, which setSpeed uses to find the matching
  // action to check.
  int scale;  // ScaledTick's scale
  const char* name;
  const char* caption;
  QKeyCombination key;
  const char* tip;
};
// The buttons are laid out in this order; the unlimited speed comes last.
const SpeedChoice kSpeeds[] = {
    {1, "vitesse1", "×1", QKeyCombination(Qt::Key_F5), "Vol au rythme du temps réel (touche F5)."},
    {2, "vitesse2", "×2", QKeyCombination(Qt::Key_F6), "Vol deux fois plus rapide que le temps réel (touche F6)."},
    {5, "vitesse5", "×5", QKeyCombination(Qt::Key_F7), "Vol cinq fois plus rapide que le temps réel (touche F7)."},
    {10, "vitesse10", "×10", QKeyCombination(Qt::Key_F8), "Vol dix fois plus rapide que le temps réel (touche F8)."},
    {100, "vitesse100", "×100", QKeyCombination(Qt::Key_F9),
     "Vol cent fois plus rapide que le temps réel (touche F9)."},
    {ScaledTick::kNoLimit, "vitesseMax", "max", QKeyCombination(Qt::Key_F10),
     "Vol aussi rapide que la machine le permet (touche F10)."},
};

// This sentence is appended to every speed's tooltip.
constexpr const char* kSameCycles = " Les cycles calculés, les fichiers et la console sont les mêmes à toute vitesse.";

}  // namespace

// Tool buttons over actions of the window: their keys work wherever the focus
// is in the window, the buttons disabled or not.
void MainWindow::createTimeBar(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 0, 2, 1);
  row->setSpacing(2);
  const auto addButton = [&](QAction* a) {
    auto* b = new QToolButton(bar);
    b->setDefaultAction(a);
    b->setObjectName(a->objectName());
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
  };
  const auto newAction = [&](const char* name, const QString& caption, const QString& tip) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(tip);
    // Each action is added to the window and given window context, so its key acts wherever the
    // focus is within the window.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
  };

  auto* label = new QLabel(QStringLiteral("vitesse :"), bar);
  label->setToolTip(QStringLiteral("La vitesse des vols par rapport au temps réel (touches F5 à F10)."));
  row->addWidget(label);
  speeds_ = new QActionGroup(this);
  // In the exclusive group, only one speed is checked at a time; ×1 is checked at start.
  speeds_->setExclusive(true);
  for (const SpeedChoice& sp : kSpeeds) {
    QAction* a = newAction(sp.name, QString::fromUtf8(sp.caption),
                           QString::fromUtf8(sp.tip) + QString::fromUtf8(kSameCycles));
    a->setCheckable(true);
    a->setChecked(sp.scale == 1);
    a->setShortcut(QKeySequence(sp.key));
    a->setData(sp.scale);
    speeds_->addAction(a);
    // The scale is copied into the lambda, because sp refers to the static table.
    const int scale = sp.scale;
    connect(a, &QAction::triggered, this, [this, scale] { setSpeed(scale); });
    addButton(a);
  }
  row->addSpacing(12);
  pause_ = newAction("pause", QStringLiteral("pause"),
                     QStringLiteral("Met le vol en cours en pause, ou le reprend (touche F4 ou Pause). "
                                    "La fenêtre reste utilisable pendant la pause."));
  pause_->setCheckable(true);
  pause_->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_Pause)});
  // Both a click and a key go through toggled, so setPaused sees every change.
  connect(pause_, &QAction::toggled, this, [this](bool on) { setPaused(on); });
  addButton(pause_);
  stop_ = newAction("arret", QStringLiteral("arrêt"),
                    QStringLiteral("Arrête le vol en cours à la fin de son cycle, comme la zone d'arrêt "
                                   "(touche Échap)."));
  stop_->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(stop_, &QAction::triggered, this, [this] { stopRun(); });
  addButton(stop_);
  row->addSpacing(12);
  restore_ = newAction("dernierDepart", QStringLiteral("dernier départ"),
                       QStringLiteral("Remet dans les huit cases les textes qu'elles avaient au dernier "
                                      "appui sur « start », même d'une session précédente (touche F2)."));
  restore_->setShortcut(QKeySequence(Qt::Key_F2));
  connect(restore_, &QAction::triggered, this, [this] { restoreConditions(); });
  addButton(restore_);
  row->addStretch(1);
  // Pause and stop stay disabled until a run enables them.
  pause_->setEnabled(false);
  stop_->setEnabled(false);
}

// Checking the action whose data matches keeps the buttons in step when the speed is set by
// something other than a click. The recorder, when present, is told the new scale together with
// the current pause state.
void MainWindow::setSpeed(int scale) {
  host_.clock().setScale(scale);
  for (QAction* a : speeds_->actions())
    if (a->data().toInt() == scale) a->setChecked(true);
  if (recorder_) recorder_->pace(scale, host_.clock().paused());
  showRunProgress();
}

void MainWindow::setPaused(bool paused) {
  // Outside a run, pausing is refused. A click on pause checks the action, setPaused(true) turns
  // into false, and unchecking it calls setPaused(false) once more; the second setChecked changes
  // nothing, so it stops there.
  if (!running_) paused = false;
  host_.clock().setPaused(paused);
  pause_->setChecked(paused);
  if (recorder_) recorder_->pace(host_.clock().scale(), paused);
  showRunProgress();
}

void MainWindow::stopRun() {
  // A second request, or one made outside a run, does nothing. This method only raises
  // stopRequested_ and reports it; ending the run is left to the code that reads the flag.
  if (!running_ || stopRequested_) return;
  stopRequested_ = true;
  setStatus(QString::fromUtf8(runStatusName(run_)) + QStringLiteral(" : arrêt demandé"));
}

void MainWindow::restoreConditions() {
  // Ignored during a run, so the boxes never change under a running flight.
  if (running_) return;
  const auto texts = savedConditions();
  if (!texts) {
    setStatus(QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
    return;
  }
  // Puts back all kEditBoxes texts in box order and clears note_.
  for (int i = 0; i < kEditBoxes; ++i) edits_[i]->setText((*texts)[i]);
  note_.clear();
  setStatus(QStringLiteral("cases remises comme au dernier départ"));
}
}  // namespace navsim
