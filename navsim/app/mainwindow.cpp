#include "navsim/app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/click.h"
#include "common/fpfault.h"
#include "common/qt/placement.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/buttons.h"
#include "navsim/core/statusline.h"
#include "navsim/core/clocks.h"
#include "navsim/core/zones.h"
#include "navsim/widgets/startconditions.h"

namespace navsim {

namespace {

enum class Kind { Button, Edit, Memo, Label };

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

// A readout box's new text, as setPlainText leaves it (no undo step, the
// cursor at the start) but in one edit block of the document, laid out once,
// when the box is painted: setPlainText empties the document and fills it
// again, and lays the text out several times over. Each cursor move outside
// an edit block lays the line out again to place the cursor, so the new text
// goes in after the old one, which is then removed: the box's own cursor,
// at the start, stays there without a move.
void replaceText(QPlainTextEdit* memo, const QString& text) {
  QTextDocument* doc = memo->document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);  // clears the undo steps too
  const int oldEnd = doc->characterCount() - 1;  // without the document's closing separator
  QTextCursor edit(doc);
  edit.beginEditBlock();
  edit.setPosition(oldEnd);
  edit.insertText(text);
  edit.setPosition(0);
  edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  // A line keeps its shaped glyphs from its layout to its painting, which
  // would otherwise shape it again.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
  edit.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
  const QTextCursor shown = memo->textCursor();
  if (shown.position() != 0 || shown.hasSelection()) memo->moveCursor(QTextCursor::Start);
}

struct ControlDesign {
  const char* name;
  Kind kind;
  int number;  // Button1 -> 1, Edit4 -> 4, Memo12 -> 12; a label: the edit box it names, or 0
  int left, top, width, height;
  const char* text;  // caption or initial text; buttons take theirs from kButtons
  // The tooltip of an edit box or memo: what it holds and its unit; the
  // window adds the decimal separator to those that show reals.
  const char* tip = nullptr;
  bool real = true;  // holds a real (the tooltip names the separator)
};

// The controls in declaration order, which is also the tab order of those
// that take the focus (labels take none).
constexpr ControlDesign kControls[] = {
    {"Button1", Kind::Button, 1, 89, 90, 137, 65, nullptr},
    {"Button2", Kind::Button, 2, 232, 129, 194, 65, nullptr},
    {"Button3", Kind::Button, 3, 432, 90, 121, 65, nullptr},
    {"Button4", Kind::Button, 4, 432, 161, 145, 33, nullptr},
    {"Memo1", Kind::Memo, 1, 96, 200, 242, 33, "Memo1", "Pendant un vol : l'altitude, en m."},
    {"Memo2", Kind::Memo, 2, 96, 256, 242, 33, "Memo2", "Pendant un vol : la position au nord du point de base, en m."},
    {"Memo3", Kind::Memo, 3, 96, 312, 242, 33, "Memo3", "Pendant un vol : la position à l'est du point de base, en m."},
    {"Edit1", Kind::Edit, 1, 344, 200, 65, 21, "Edit1", "Altitude de départ, en m, lue par « start »."},
    {"Edit2", Kind::Edit, 2, 344, 253, 65, 21, "Edit2",
     "Position de départ au nord du point de base, en m (négative au sud), lue par « start »."},
    {"Edit3", Kind::Edit, 3, 344, 312, 65, 21, "Edit3",
     "Position de départ à l'est du point de base, en m (négative à l'ouest), lue par « start »."},
    {"Memo4", Kind::Memo, 4, 96, 351, 242, 33, "Memo4",
     "Pendant un vol : la vitesse d'avancement (la vitesse totale sous la vieille régulation), en km/h."},
    {"Memo5", Kind::Memo, 5, 440, 376, 201, 33, "Memo5", "Pendant un vol : le cap au compas, en degrés."},
    {"Memo6", Kind::Memo, 6, 96, 432, 242, 33, "Memo6", "Pendant un vol : la vitesse verticale, en km/h."},
    {"Memo7", Kind::Memo, 7, 440, 432, 201, 33, "Memo7",
     "Pendant un vol : le cap vers le point de l'étape en cours, en degrés."},
    {"Memo8", Kind::Memo, 8, 96, 8, 137, 41, "Memo8", "Pendant un vol : la masse totale, en kg."},
    {"Memo9", Kind::Memo, 9, 440, 312, 209, 41, "Memo9",
     "Pendant un vol : l'accélération horizontale ressentie, en m/s²."},
    {"Memo10", Kind::Memo, 10, 440, 256, 209, 33, "Memo10",
     "Pendant un vol : l'accélération verticale ressentie, en m/s²."},
    {"Memo11", Kind::Memo, 11, 440, 200, 209, 33, "Memo11",
     "Pendant un vol : l'étape du plan de vol en cours (sa ligne dans cheminspatial.txt).", false},
    {"Edit4", Kind::Edit, 4, 344, 376, 65, 21, "Edit4", "Vitesse totale de départ, en km/h, lue par « start »."},
    {"Edit5", Kind::Edit, 5, 664, 376, 49, 21, "Edit5",
     "Cap de départ, en degrés du nord vers l'est, lu par « start »."},
    {"Edit6", Kind::Edit, 6, 344, 432, 65, 21, "Edit6",
     "Vitesse verticale de départ, en km/h (positive vers le haut), lue par « start »."},
    {"Edit7", Kind::Edit, 7, 280, 8, 169, 21, "Edit7", "Comburant au départ, en kg, lu par « start »."},
    {"Label1", Kind::Label, 1, 8, 200, 55, 13, "altitude (m)"},
    {"Label2", Kind::Label, 2, 8, 256, 81, 13, "latitude Nord (m)"},
    {"Label3", Kind::Label, 3, 8, 312, 81, 13, "londitude Est (m)"},
    {"Label4", Kind::Label, 4, 0, 376, 88, 13, "vitesse abs (km/h)"},
    {"Label5", Kind::Label, 6, 0, 432, 91, 13, "vitesse vert (km/h)"},
    {"Label6", Kind::Label, 5, 664, 408, 62, 13, "lacet (degre)"},
    {"Label7", Kind::Label, 0, 136, 55, 30, 13, "masse"},
    {"Button5", Kind::Button, 5, 96, 161, 97, 33, nullptr},
    {"Edit8", Kind::Edit, 8, 280, 48, 169, 21, "Edit8", "Carburant au départ, en kg, lu par « start »."},
    {"Memo12", Kind::Memo, 12, 464, 8, 137, 41, "Memo12", "Pendant un vol : le comburant restant, en kg."},
    {"Memo13", Kind::Memo, 13, 464, 48, 137, 41, "Memo13", "Pendant un vol : le carburant restant, en kg."},
    {"comburant", Kind::Label, 7, 407, 29, 51, 13, "comburant"},
    {"carburant", Kind::Label, 8, 411, 75, 47, 13, "carburant"},
    {"Memo14", Kind::Memo, 14, 649, 13, 208, 44, "Memo14",
     "Pendant « start » : la distance au point de référence (marque bleue), en km."},
    {"Memo15", Kind::Memo, 15, 649, 48, 208, 40, "Memo15",
     "Pendant « start » : le relèvement depuis le point de référence, en degrés."},
    {"Memo16", Kind::Memo, 16, 649, 90, 208, 45, "Memo16",
     "Pendant « start » : le temps écoulé depuis la prise du point de référence, en min et s."},
    {"Memo17", Kind::Memo, 17, 96, 392, 242, 34, "Memo17", "Pendant un vol : la vitesse latérale, en km/h."},
};

// The speeds of the time bar, in its order, each with its key.
struct SpeedChoice {
  int scale;  // ScaledTick's scale
  const char* name;
  const char* caption;
  QKeyCombination key;
  const char* tip;
};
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
QString tipText(const ControlDesign& c, char decimalSeparator) {
  QString text = QString::fromUtf8(c.tip);
  if (c.real)
    text += QStringLiteral(" Séparateur décimal : « ") + QChar::fromLatin1(decimalSeparator) + QStringLiteral(" ».");
  return text;
}

constexpr const char* kSameCycles = " Les cycles calculés, les fichiers et la console sont les mêmes à toute vitesse.";

}  // namespace

// ---- WindowHost ----

uint32_t WindowHost::tick() { return clock_.tick(); }

void WindowHost::processEvents() {
  nav::FpFlagsGuard keepFlags;
  QCoreApplication::processEvents();
  lastEvents_ = RealTick::now();
}

// Until shortly before the due tick the window's own event loop waits,
// handling events as they come and waking for nothing else; the last
// millisecond is an absolute sleep to the instant the tick turns. The wait is
// that of the real tick, `ms` divided by the speed.
void WindowHost::idle(uint32_t ms) {
  if (window_.stopRequested() || window_.closeRequested() || window_.interruptRequested()) {
    clock_.skip(ms);
    processEvents();
    return;
  }
  if (clock_.paused()) {
    nav::FpFlagsGuard keepFlags;
    QEventLoop wait;
    QTimer::singleShot(kPauseWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    lastEvents_ = RealTick::now();
    return;
  }
  const uint32_t realMs = clock_.realMs(ms);
  if (realMs == 0) {
    clock_.idle(ms);
    if (static_cast<uint32_t>(RealTick::now() - lastEvents_) > kEventGapMs) processEvents();
    return;
  }
  const uint32_t scaledDue = clock_.tick() + ms;
  const uint32_t due = RealTick::now() + realMs;
  processEvents();
  for (;;) {
    const int32_t left = static_cast<int32_t>(due - RealTick::now());
    if (left <= 0) break;
    if (left <= kLastSleepMs) {
      RealTick::sleepUntilTick(due);
      break;
    }
    nav::FpFlagsGuard keepFlags;
    QEventLoop wait;
    QTimer::singleShot(left - kLastSleepMs, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec();
    lastEvents_ = RealTick::now();
  }
  clock_.endWait(scaledDue);
}

nav::TPoint WindowHost::cursor(double) {
  nav::FpFlagsGuard keepFlags;
  const QPoint global = QCursor::pos();
  // The widget under the pointer is found through the top-level window under
  // it, so another program's window on top of ours leaves no widget of ours.
  const QWidget* under = QApplication::widgetAt(global);
  const QWidget* view = window_.canvasView();
  const QPoint p = view->mapFromGlobal(global);
  if (!under || (under != view && !view->isAncestorOf(under))) {
    outside_ = nav::TPoint{p.x(), p.y()};
    return kNowhere;
  }
  outside_.reset();
  return {p.x(), p.y()};
}

nav::Canvas& WindowHost::canvas() { return window_.canvas(); }

void WindowHost::consoleLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// With no limit on the speed the window shows the run only as often as it
// handles its events: the cycles come far faster than anyone reads them.
void WindowHost::cycleEnd() {
  std::fflush(stdout);
  const bool eventsDue = static_cast<uint32_t>(RealTick::now() - lastEvents_) > kEventGapMs;
  if (eventsDue || clock_.scale() != ScaledTick::kNoLimit) {
    nav::FpFlagsGuard keepFlags;
    window_.showModel();
    window_.showRunProgress();
    ++runCycles_;
    const double now = sessionBase_ + window_.form().t;
    for (auto it = snapshots_.begin(); it != snapshots_.end();) {
      if (now <= it->first + 1e-9 && now + 0.2 > it->first + 1e-9) {
        if (!nav::savePng(window_.canvas().image(), it->second))
          std::fprintf(stderr, "navsim: cannot write the snapshot '%s'\n", it->second.c_str());
        it = snapshots_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (eventsDue) processEvents();
}

bool WindowHost::closeRequested() { return window_.closeRequested(); }

bool WindowHost::stopRequested() { return window_.stopRequested(); }

bool WindowHost::interruptRequested() { return window_.interruptRequested(); }

void WindowHost::runEnded(RunEnd why, double t, std::string_view message) {
  nav::FpFlagsGuard keepFlags;
  if (runCycles_ > 0) sessionBase_ += t;
  runCycles_ = 0;
  window_.showRunEnd(why, t, message);
}

void WindowHost::status(std::string_view text) {
  nav::FpFlagsGuard keepFlags;
  window_.setNote(text);
}

// ---- MainWindow ----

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

void MainWindow::createControls() {
  QWidget* previous = nullptr;
  std::vector<QLabel*> labels;
  for (const ControlDesign& c : kControls) {
    const QString text = QString::fromUtf8(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::Button: {
        const Button& button = kButtons[c.number - 1];
        auto* b = new QPushButton(QString::fromUtf8(button.caption), view_);
        b->setAutoDefault(false);
        const int n = c.number;
        b->setToolTip(QString::fromUtf8(button.tip));
        connect(b, &QPushButton::clicked, this,
                [this, &button] {
                  click(
                      [this, &button] {
                        if (recorder_) recorder_->press(button, form_.edit);
                        // Called on a local reference: on a reference member in a lambda,
                        // GCC's -fsanitize=undefined checks a wrong address for the window.
                        TForm1& form = form_;
                        (form.*button.handler)();
                      },
                      button.run);
                });
        buttons_[n - 1] = b;
        w = b;
        break;
      }
      case Kind::Edit: {
        auto* e = new QLineEdit(view_);
        const int i = c.number - 1;
        e->setText(QString::fromStdString(form_.edit[i]));
        e->setToolTip(tipText(c, form_.decimalSeparator));
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& s) { form_.edit[i] = s.toStdString(); });
        edits_[i] = e;
        w = e;
        break;
      }
      case Kind::Memo: {
        auto* m = new QPlainTextEdit(view_);
        const int i = c.number - 1;
        m->setTabChangesFocus(true);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memoTexts_[i] = form_.memo[i].text();
        m->setPlainText(QString::fromStdString(memoTexts_[i]));
        memoVersions_[i] = form_.memo[i].version();
        m->setToolTip(tipText(c, form_.decimalSeparator));
        memos_[i] = m;
        w = m;
        break;
      }
      case Kind::Label: {
        auto* l = new QLabel(text, view_);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels.push_back(l);
        if (c.number > 0) editLabels_[c.number - 1] = l;
        w = l;
        break;
      }
    }
    w->setObjectName(QString::fromUtf8(c.name));
    w->setGeometry(c.left, c.top, c.width, c.height);
    // Labels size themselves to their text; the sizes listed are those of the
    // design font, and a wider substitute font must not cut a caption.
    if (c.kind == Kind::Label)
      w->resize(std::max(c.width, w->sizeHint().width()), std::max(c.height, w->sizeHint().height()));
    if (c.kind != Kind::Label) {
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
  // Labels lie under the other controls, as they are painted on the window itself.
  for (QLabel* l : labels) l->lower();
  for (int i = 0; i < kEditBoxes; ++i)
    if (editLabels_[i]) editLabels_[i]->setBuddy(edits_[i]);
}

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
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
  };

  auto* label = new QLabel(QStringLiteral("vitesse :"), bar);
  label->setToolTip(QStringLiteral("La vitesse des vols par rapport au temps réel (touches F5 à F10)."));
  row->addWidget(label);
  speeds_ = new QActionGroup(this);
  speeds_->setExclusive(true);
  for (const SpeedChoice& sp : kSpeeds) {
    QAction* a = newAction(sp.name, QString::fromUtf8(sp.caption),
                           QString::fromUtf8(sp.tip) + QString::fromUtf8(kSameCycles));
    a->setCheckable(true);
    a->setChecked(sp.scale == 1);
    a->setShortcut(QKeySequence(sp.key));
    a->setData(sp.scale);
    speeds_->addAction(a);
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
  pause_->setEnabled(false);
  stop_->setEnabled(false);
}

void MainWindow::setControlsEnabled(bool on) {
  for (QPushButton* b : buttons_) b->setEnabled(on);
  for (QLineEdit* e : edits_) e->setEnabled(on);
  restore_->setEnabled(on);
  pause_->setEnabled(!on);
  stop_->setEnabled(!on);
}

void MainWindow::setSpeed(int scale) {
  host_.clock().setScale(scale);
  for (QAction* a : speeds_->actions())
    if (a->data().toInt() == scale) a->setChecked(true);
  if (recorder_) recorder_->pace(scale, host_.clock().paused());
  showRunProgress();
}

void MainWindow::setPaused(bool paused) {
  if (!running_) paused = false;
  host_.clock().setPaused(paused);
  pause_->setChecked(paused);
  if (recorder_) recorder_->pace(host_.clock().scale(), paused);
  showRunProgress();
}

void MainWindow::stopRun() {
  if (!running_ || stopRequested_) return;
  stopRequested_ = true;
  setStatus(QString::fromUtf8(runStatusName(run_)) + QStringLiteral(" : arrêt demandé"));
}

void MainWindow::restoreConditions() {
  if (running_) return;
  const auto texts = savedConditions();
  if (!texts) {
    setStatus(QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
    return;
  }
  for (int i = 0; i < kEditBoxes; ++i) edits_[i]->setText((*texts)[i]);
  note_.clear();
  setStatus(QStringLiteral("cases remises comme au dernier départ"));
}

void MainWindow::pointAtEdit(int n) {
  QLineEdit* e = edits_[n - 1];
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
  const QString name = editLabels_[n - 1] ? editLabels_[n - 1]->text() : e->objectName();
  setStatus(name + QStringLiteral(" : nombre attendu, séparateur décimal « ") +
            QChar::fromLatin1(form_.decimalSeparator) + QStringLiteral(" »"));
}

// A run sets every readout and repaints most of the panel in every cycle, most
// often with the same texts and pixels: a memo's text is set only when it
// changed, and only the pixels that changed are repainted.
void MainWindow::showModel() {
  for (size_t i = 0; i < memos_.size(); ++i) {
    const Memo& m = form_.memo[i];
    if (m.version() == memoVersions_[i]) continue;
    memoVersions_[i] = m.version();
    std::string text = m.text();
    if (text == memoTexts_[i]) continue;
    memoTexts_[i] = std::move(text);
    replaceText(memos_[i], QString::fromStdString(memoTexts_[i]));
  }
  if (canvas_.version() != canvasVersion_) {
    canvasVersion_ = canvas_.version();
    QRegion changed;
    // The areas first: a look at the picture before them would have the
    // calls that wait painted.
    const std::vector<nav::PixelArea> painted = canvas_.takePainted();
    for (const nav::PixelArea& a : nav::changedPixels(canvas_.image(), shownImage_, painted))
      changed += QRect(a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1);
    view_->imageChanged(changed);
  }
}

void MainWindow::setReplayMode(const QString& journalName, QToolBar* bar) {
  replayMode_ = true;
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
  }
  flightView_->show();
  flightView_->raise();
  flightView_->activateWindow();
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

void MainWindow::showEdits() {
  for (size_t i = 0; i < edits_.size(); ++i) {
    const QString text = QString::fromStdString(form_.edit[i]);
    if (edits_[i]->text() != text) edits_[i]->setText(text);
  }
}

void MainWindow::showStatusText(const std::string& text) { setStatus(QString::fromStdString(text)); }

void MainWindow::click(const std::function<void()>& handler, std::optional<RunKind> run) {
  if (running_ || replayMode_) return;  // a click delivered while a run waits, or in a replay: not taken
  const bool isRun = run.has_value();
  form_.commandNote.clear();
  form_.editInError = 0;
  const int notesBefore = notesSaid_;
  if (isRun) {
    const bool kept = *run != RunKind::Start || saveConditions(form_.edit);
    running_ = true;
    stopRequested_ = false;
    host_.clock().setPaused(false);
    setControlsEnabled(false);
    run_ = *run;
    runEndShown_ = false;
    note_.clear();
    if (!kept) setNote("départ non enregistré dans " + conditionsFile().toStdString());
    setStatus(QString::fromStdString(runStartText(run_)));
  }
  const std::optional<std::string> error = nav::press(handler);
  nav::FpFlagsGuard keepFlags;
  std::fflush(stdout);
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

QString MainWindow::toolTipAt(QPoint canvasPos) const {
  // A button lying over a zone (the airbrake mark under "copie manuelle")
  // shows its own tooltip, which says what the zone does too.
  for (const QWidget* w = view_->childAt(canvasPos); w && w != view_; w = w->parentWidget())
    if (qobject_cast<const QPushButton*>(w) && !w->toolTip().isEmpty()) return w->toolTip();
  if (const Zone* z = zoneAt({canvasPos.x(), canvasPos.y()}))
    return QString::fromUtf8(z->tip ? z->tip : kInertSquareTip);
  for (const QWidget* w = view_->childAt(canvasPos); w && w != view_; w = w->parentWidget())
    if (!w->toolTip().isEmpty()) return w->toolTip();
  return {};
}

// Tooltips of the zones, asked of the canvas: each shown for its zone's rectangle.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint p = view_->mapFromGlobal(help->globalPos());
    if (const Zone* z = w ? zoneAt({p.x(), p.y()}) : nullptr) {
      const QPoint corner = w->mapFromGlobal(view_->mapToGlobal(QPoint(z->x1 + 1, z->y1 + 1)));
      const QRect zone(corner, QSize(z->x2 - z->x1 - 1, z->y2 - z->y1 - 1));
      QToolTip::showText(help->globalPos(), toolTipAt(p), w, zone);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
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
