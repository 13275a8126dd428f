/*
 * Drives a replay of a recorded session from a toolbar. A ReplayTimeline, built over the journal
 * and the window's form and canvas, does the seeking. Every move ends in show(), which refreshes
 * the window, moves the slider and the position label, and emits positionChanged. The buttons, the
 * keys and the time field all end in seekCycle, step, play or pause. While playing, a precise 20
 * ms timer calls tick, which turns elapsed real time into whole cycles at the chosen speed and
 * carries the fraction in owed_; pending snapshots are saved as tick passes over their cycles.
 */
#include "navsim/app/replaybar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/fpfault.h"
#include "common/numreader.h"
#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/statusline.h"

namespace navsim {

namespace {

// At ×1 this owes 5 cycles per real second, and at ×1000 it owes 5000.
constexpr double kCycle = 0.2;       // s of session time a cycle
constexpr int kFrameMs = 20;         // the playing timer's period
// A tick never counts more real time than this. After a stall, one frame flies at most 0.25 s ×
// speed of session time: at ×1000 that is 0.25 × 1000 / 0.2 = 1250 cycles.
constexpr double kMaxCatchUp = 0.25;  // s of real time a late frame may make up

}  // namespace

// ---- ReplaySlider ----

ReplaySlider::ReplaySlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { setMinimumHeight(28); }

// The marks are in cycles, the same unit as the slider's range, so they need no conversion before
// painting.
void ReplaySlider::setMarks(std::vector<long> runStarts, std::vector<long> legEnds) {
  runStarts_ = std::move(runStarts);
  legEnds_ = std::move(legEnds);
  update();
}

// Paints the marks over the standard slider. Each cycle is mapped to a pixel with the groove and
// handle geometry the style reports, offset by half a handle so a mark falls under the handle's
// centre at that value.
void ReplaySlider::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  // The handle's centre travels the groove's width less one handle width.
  const int span = groove.width() - handle.width();
  const auto x = [&](long v) {
    return groove.left() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), static_cast<int>(v), span);
  };
  QPainter p(this);
  p.setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
  // Leg ends are short dashed ticks in the bottom 8 pixels. Run starts are drawn after them, full
  // height and darker, so they stay visible where both fall on one cycle.
  for (long v : legEnds_) p.drawLine(x(v), height() - 8, x(v), height() - 1);
  p.setPen(QPen(QColor(20, 20, 20), 2));
  for (long v : runStarts_) p.drawLine(x(v), 0, x(v), height() - 1);
}

// ---- ReplayBar ----

ReplayBar::ReplayBar(MainWindow& window, const Journal& journal)
    : QToolBar(QStringLiteral("relecture")), window_(window), journal_(journal) {
  setObjectName(QStringLiteral("replayBar"));
  setMovable(false);
  // The timeline is made first, because the slider's range, its marks and the label's width are
  // all read from its outline.
  timeline_ = std::make_unique<ReplayTimeline>(journal, window.form(), window.canvas());
  const SessionOutline& o = timeline_->outline();

  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(4, 2, 4, 2);
  const auto button = [&](const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, box);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
  };
  QPushButton* home = button("replayHome", QStringLiteral("début"), QStringLiteral("Début de la session (touche Début)"));
  QPushButton* back = button("replayBack", QStringLiteral("◀ 0,2 s"), QStringLiteral("Un cycle en arrière, 0,2 s (touche ←)"));
  playButton_ = button("replayPlay", QStringLiteral("lecture"), QStringLiteral("Lecture / pause (barre d'espace)"));
  QPushButton* forward = button("replayForward", QStringLiteral("0,2 s ▶"), QStringLiteral("Un cycle en avant, 0,2 s (touche →)"));
  QPushButton* end = button("replayEnd", QStringLiteral("fin"), QStringLiteral("Fin de la session (touche Fin)"));
  speedBox_ = new QComboBox(box);
  speedBox_->setObjectName(QStringLiteral("replaySpeed"));
  for (int s : kSpeeds) speedBox_->addItem(QStringLiteral("×%1").arg(s));
  speedBox_->setToolTip(QStringLiteral("Vitesse de lecture : temps simulé par seconde réelle (touches + et −)"));
  speedBox_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(speedBox_);
  slider_ = new ReplaySlider(box);
  slider_->setObjectName(QStringLiteral("replaySlider"));
  // A slider value is a cycle number, and its maximum is the session's cycle count.
  slider_->setRange(0, static_cast<int>(o.cycles));
  slider_->setToolTip(QStringLiteral("Toute la session, vol après vol : un trait plein où un vol commence, "
                                     "un tiret où une étape se termine. Faire glisser pour s'y placer."));
  slider_->setFocusPolicy(Qt::NoFocus);
  std::vector<long> runStarts, legEnds;
  // The run starts and leg ends are session times; they go through cycleAt, the same conversion
  // seekTime uses.
  for (double t : o.runStarts) runStarts.push_back(timeline_->cycleAt(t));
  for (double t : o.legEnds) legEnds.push_back(timeline_->cycleAt(t));
  slider_->setMarks(std::move(runStarts), std::move(legEnds));
  row->addWidget(slider_, 1);
  timeField_ = new QLineEdit(box);
  timeField_->setObjectName(QStringLiteral("replayTime"));
  timeField_->setPlaceholderText(QStringLiteral("t (s)"));
  timeField_->setFixedWidth(90);
  timeField_->setToolTip(QStringLiteral("Aller à un temps de session, en secondes (virgule ou point décimal), "
                                        "puis Entrée"));
  row->addWidget(timeField_);
  position_ = new QLabel(box);
  position_->setObjectName(QStringLiteral("replayPosition"));
  position_->setToolTip(QStringLiteral("Temps de session et cycle affichés, sur la durée et le nombre de cycles de la session"));
  // Wide enough for the longest position of this session whatever its digits,
  // so that neither the slider nor its marks move while the replay plays.
  QString widest = QString::fromStdString(positionText(o.duration, o.cycles));
  // Measures the longest position text with every digit turned to 8, plus 8 pixels of margin.
  for (QChar& c : widest)
    if (c.isDigit()) c = QLatin1Char('8');
  position_->setFixedWidth(position_->fontMetrics().horizontalAdvance(widest) + 8);
  row->addWidget(position_);
  addWidget(box);

  connect(home, &QPushButton::clicked, this, [this] { seekCycle(0); });
  // Both the End button and the End key seek cycle cycles(), the top of the slider's range.
  connect(end, &QPushButton::clicked, this, [this] { seekCycle(timeline_->cycles()); });
  connect(back, &QPushButton::clicked, this, [this] { step(-1); });
  connect(forward, &QPushButton::clicked, this, [this] { step(1); });
  connect(playButton_, &QPushButton::clicked, this, [this] { playing() ? pause() : play(); });
  // A combo box reports -1 when it has no current item; clamping keeps speed() indexing kSpeeds
  // inside its bounds.
  connect(speedBox_, &QComboBox::currentIndexChanged, this, [this](int i) { speedIndex_ = std::max(i, 0); });
  connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    // show() sets the slider itself with updating_ raised, so that change does not seek again.
    if (!updating_) seekCycle(v);
  });
  connect(timeField_, &QLineEdit::returnPressed, this, [this] {
    // The field accepts a comma or a point as the decimal mark. Only a non-negative number seeks;
    // any other text stays selected for retyping.
    std::string text = timeField_->text().trimmed().toStdString();
    std::replace(text.begin(), text.end(), ',', '.');
    double t = 0;
    if (nav::parsePointNumber(text, t) && t >= 0) {
      seekTime(t);
      timeField_->clearFocus();
    } else {
      timeField_->selectAll();
    }
  });

  const auto key = [&](QKeySequence k, auto f) {
    // Each shortcut belongs to the window, not the bar.
    auto* s = new QShortcut(k, &window_);
    connect(s, &QShortcut::activated, this, f);
  };
  key(QKeySequence(Qt::Key_Space), [this] { playing() ? pause() : play(); });
  key(QKeySequence(Qt::Key_Plus), [this] { faster(); });
  key(QKeySequence(Qt::Key_Minus), [this] { slower(); });
  key(QKeySequence(Qt::Key_Left), [this] { step(-1); });
  key(QKeySequence(Qt::Key_Right), [this] { step(1); });
  key(QKeySequence(Qt::Key_Home), [this] { seekCycle(0); });
  key(QKeySequence(Qt::Key_End), [this] { seekCycle(timeline_->cycles()); });
  // A box that shows the session's text takes the focus on a click, and would
  // keep these keys to move its text cursor: they go to the bar instead.
  for (QLineEdit* e : window_.findChildren<QLineEdit*>())
    if (e != timeField_) e->installEventFilter(this);

  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  show();
}

ReplayBar::~ReplayBar() = default;

// ShortcutOverride lets a focused widget claim a key before the shortcuts see it. Ignoring the
// event while returning true keeps a read-only box from claiming the bar's seven keys. Editable
// boxes, and keys pressed with any modifier other than the keypad's, pass through unchanged, so
// the keypad + and − still count.
bool ReplayBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    const auto* k = static_cast<QKeyEvent*>(event);
    static constexpr int kBarKeys[] = {Qt::Key_Space, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left,
                                       Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
    if (box && box->isReadOnly() && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        std::find(std::begin(kBarKeys), std::end(kBarKeys), k->key()) != std::end(kBarKeys)) {
      event->ignore();  // not taken by the box: the window's shortcut acts
      return true;
    }
  }
  return QToolBar::eventFilter(watched, event);
}

// Seeks under an FpFlagsGuard, as tick does, and then shows the new position.
void ReplayBar::seekCycle(long c) {
  nav::FpFlagsGuard keepFlags;
  timeline_->seek(c);
  show();
}

// Replaces any pending snapshots. They are kept sorted by cycle, so tick meets them in order and
// seeks only forward. Two times falling on one cycle give two entries, and each is saved.
void ReplayBar::snapshotsAt(std::vector<std::pair<double, std::string>> times) {
  snapshots_.clear();
  for (auto& [t, file] : times) snapshots_.emplace_back(timeline_->cycleAt(t), std::move(file));
  std::sort(snapshots_.begin(), snapshots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ReplayBar::seekTime(double t) { seekCycle(timeline_->cycleAt(t)); }

void ReplayBar::play() {
  // Play from the last cycle starts over from cycle 0.
  if (timeline_->cycle() >= timeline_->cycles()) seekCycle(0);
  // Resetting owed_ and restarting the clock makes the first tick count only the time since play.
  owed_ = 0;
  clock_.start();
  timer_.start(kFrameMs);
  playButton_->setText(QStringLiteral("pause"));
}

void ReplayBar::pause() {
  timer_.stop();
  playButton_->setText(QStringLiteral("lecture"));
}

// Only the combo box index is moved; speedIndex_ follows through its signal. Presses beyond ×1000
// or below ×1 leave the speed unchanged.
void ReplayBar::faster() { speedBox_->setCurrentIndex(std::min(speedIndex_ + 1, int(std::size(kSpeeds)) - 1)); }
void ReplayBar::slower() { speedBox_->setCurrentIndex(std::max(speedIndex_ - 1, 0)); }

void ReplayBar::step(int cycles) {
  // Pausing first keeps the timer from carrying the replay past the cycle stepped to.
  pause();
  seekCycle(timeline_->cycle() + cycles);
}

// Flies the cycles the real time elapsed owes at the current speed, then
// shows the last one: the picture moves at most once a frame.
void ReplayBar::tick() {
  const double elapsed = std::min(clock_.restart() / 1000.0, kMaxCatchUp);
  // At ×10, a 20 ms frame owes 0.02 × 10 / 0.2 = 1 cycle. At ×1 it owes 0.1, so owed_ reaches a
  // whole cycle about every tenth tick.
  owed_ += elapsed * speed() / kCycle;
  const long due = static_cast<long>(owed_);
  owed_ -= static_cast<double>(due);
  if (due > 0) {
    nav::FpFlagsGuard keepFlags;
    // The target is clamped to the last cycle, so the excess owed near the end is dropped.
    const long from = timeline_->cycle(), to = std::min(from + due, timeline_->cycles());
    // The snapshots on the way, each at its own cycle.
    for (auto it = snapshots_.begin(); it != snapshots_.end();) {
      // A snapshot is due when its cycle lies within the cycles this tick covers, both ends
      // included.
      if (it->first < from || it->first > to) {
        ++it;
        continue;
      }
      // The timeline stops at the snapshot's cycle so the canvas image is the one at that cycle.
      // The entry is then erased, so each file is written once.
      timeline_->seek(it->first);
      if (!nav::savePng(window_.canvas().image(), it->second))
        std::fprintf(stderr, "navsim: cannot write the snapshot '%s'\n", it->second.c_str());
      it = snapshots_.erase(it);
    }
    // Only the final cycle is shown; the intermediate seeks are not displayed.
    timeline_->seek(to);
    show();
  }
  // Reaching the end stops the timer and turns the button back to "lecture".
  if (timeline_->cycle() >= timeline_->cycles()) pause();
}

std::string ReplayBar::positionText(double t, long cycle) const {
  // Both times use the form's decimal separator, so they read like the status line.
  const char sep = window_.form().decimalSeparator;
  return "t = " + statusNumber(t, 1, sep) + " / " + statusNumber(timeline_->outline().duration, 1, sep) + " s, cycle " +
         std::to_string(cycle) + " / " + std::to_string(timeline_->cycles());
}

void ReplayBar::show() {
  window_.showModel();
  window_.showEdits();
  window_.showStatusText(timeline_->statusText());
  // Raising updating_ stops the slider's valueChanged from calling seekCycle again.
  updating_ = true;
  slider_->setValue(static_cast<int>(timeline_->cycle()));
  updating_ = false;
  position_->setText(QString::fromStdString(positionText(timeline_->time(), timeline_->cycle())));
  emit positionChanged(timeline_->cycle());
}

}  // namespace navsim
