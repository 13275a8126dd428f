#pragma once
// The navsim window: the controls bound to TForm1's texts over the canvas the
// runs paint on. It holds no simulation: each button calls its handler.
// MainWindow's parts: the window (mainwindow.cpp), its control table
// (controls.cpp) and its time bar (timebar.cpp); WindowHost in
// windowhost.cpp.

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/qt/qtsupport.h"
#include "common/raster.h"
#include "navsim/core/board.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"
#include "navsim/core/host.h"
#include "navsim/core/observer.h"
#include "navsim/core/runkind.h"
#include "navsim/core/statusline.h"
#include "navsim/core/zones.h"
#include "navsim/flightview/flightview.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace navsim {

class MainWindow;
class FlightViewWindow;
class PlanEditor;
class ReplayBar;

// What a run reaches from the window: the real tick at the speed the user
// chose, a wait that keeps the window alive, the cursor over the canvas, the
// canvas, the console, and the status line.
class WindowHost final : public RunHost {
 public:
  explicit WindowHost(MainWindow& window) : window_(window) {}

  // The real tick, scaled by the chosen speed (clock()).
  uint32_t tick() override;
  // Waits in the window's event loop, handling its events, until the tick has
  // advanced by `ms` (the last kLastSleepMs in an exact sleep). With no limit
  // the tick moves on at once; paused, it waits kPauseWaitMs at most and the
  // tick stands still; once a stop or a close is asked for, the rest of the
  // wait is skipped.
  void idle(uint32_t ms) override;
  // The pointer in canvas pixels while it is over the panel of this window
  // (over the canvas or one of its controls); kNowhere while it is anywhere
  // else: over another program's window, the status line or a scroll bar.
  nav::TPoint cursor(double t) override;
  std::optional<nav::TPoint> pointerOutside() const override { return outside_; }
  nav::Canvas& canvas() override;
  Board& board() override { return *board_; }
  // The boards the runs drive; the null backend until set.
  void setBoard(Board& board) { board_ = &board; }
  void consoleLine(std::string_view line) override;
  // Shows the memos and the canvas; handles the window's events when more than
  // kEventGapMs went by without, so back-to-back late cycles keep it alive.
  void runStarted() override { ++runsStarted_; }
  void cycleEnd() override;
  bool closeRequested() override;
  bool stopRequested() override;
  bool interruptRequested() override;
  void runEnded(RunEnd why, double t, std::string_view message) override;
  void status(std::string_view text) override;

  // The runs whose set-up passed, since the window opened.
  long runsStarted() const { return runsStarted_; }

  static constexpr int32_t kLastSleepMs = 2;
  // A point inside no zone.
  static constexpr nav::TPoint kNowhere = kCursorNowhere;
  static constexpr uint32_t kEventGapMs = 30;
  static constexpr uint32_t kPauseWaitMs = 50;

  // The speed of the runs: a scale of the real tick, or paused.
  ScaledTick& clock() { return clock_; }
  const ScaledTick& clock() const { return clock_; }

  // Saves the panel as a PNG file once the session reaches each of these
  // session times (the runs' times one after another): at the last cycle
  // ending at or before it.
  void snapshotsAt(std::vector<std::pair<double, std::string>> times) { snapshots_ = std::move(times); }

 private:
  void processEvents();

  MainWindow& window_;
  RealTick real_;
  ScaledTick clock_{real_};
  NullBoard nullBoard_;
  Board* board_ = &nullBoard_;
  uint32_t lastEvents_ = 0;
  std::optional<nav::TPoint> outside_;  // the pointer away from the window, at the last reading
  double sessionBase_ = 0;  // session time when the current run started, s
  long runCycles_ = 0;      // cycles of the current run
  long runsStarted_ = 0;
  std::vector<std::pair<double, std::string>> snapshots_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kCanvasWidth = 1440;
  static constexpr int kCanvasHeight = 900;

  explicit MainWindow(TForm1& form, QWidget* parent = nullptr);
  ~MainWindow() override;

  // One button click: clears the floating-point flags, calls `handler`, and
  // shows a ClickError in the error box; the state stays as the handler left
  // it. A run (`run` set) disables the buttons and edit boxes while it lasts,
  // and a close asked for meanwhile closes the window once it has ended;
  // the status line follows it under the run's name in the button table.
  void click(const std::function<void()>& handler, std::optional<RunKind> run = std::nullopt);

  // Records the session from now on (the journal): every press, the runs'
  // host and the plan commands' files go through it.
  void setRecorder(SessionRecorder* recorder);

  // Replay mode: the buttons and edit boxes show the session's values but do
  // not act; `bar` (the replay bar) sits under the status line.
  void setReplayMode(const QString& journalName, QToolBar* bar);
  bool replayMode() const { return replayMode_; }
  // Puts the model's edit texts into the edit boxes (a replay moves them).
  void showEdits();
  // Sets the status line's text (a replay shows what the window showed).
  void showStatusText(const std::string& text);

  TForm1& form() { return form_; }
  nav::RasterCanvas& canvas() { return canvas_; }
  nav::CanvasView* canvasView() { return view_; }
  QScrollArea* panelArea() { return area_; }
  QLabel* statusLine() { return status_; }
  WindowHost& host() { return host_; }
  bool runInProgress() const { return running_; }
  bool closeRequested() const { return closeRequested_; }
  bool stopRequested() const { return stopRequested_; }
  bool interruptRequested() const { return interruptRequested_; }
  // The program was asked to end by a signal: the run in progress ends after
  // its cycle ("vol interrompu"), then the window closes; without a run it
  // closes at once.
  void interrupt(int sig);
  QLineEdit* editBox(int n) { return edits_[n - 1]; }

  // The time bar (also its keys): the speed of the runs (a scale of real
  // time, or ScaledTick::kNoLimit), pause and resume, and the stop, which
  // ends the run in progress after its current cycle. The speed holds from
  // one run to the next; a run starts unpaused.
  void setSpeed(int scale);
  void setPaused(bool paused);
  void stopRun();

  // Puts the boxes back as they were at the last start (the store of start
  // conditions, navsim/widgets/startconditions.h), on its key.
  void restoreConditions();

  // Puts the model's memo texts into the memo boxes that changed, and asks
  // for a repaint of the canvas when it was painted on.
  void showModel();

  // The status line: the run in progress (name, time, leg, altitude), how
  // the last run ended, or "prêt"; a note from the core follows it until the
  // next run starts.
  void showRunProgress();
  void showRunEnd(RunEnd why, double t, std::string_view message);
  void setNote(std::string_view text);

  // The flight view ("vue de vol", key F3), a window of its own. Its model
  // hears the runs of a window session (the program adds it to the form's
  // observers); in a replay it is the whole session, flown again when the
  // view first opens, and its cursor follows the replay bar.
  FlightViewModel& flightModel() { return flightModel_; }
  void showFlightView();
  FlightViewWindow* flightView() { return flightView_.get(); }
  // The replay bar stands at another cycle.
  void followReplay(long cycle);

  // The plan editor ("plan de vol", key F11, or the flight view's "éditer le
  // plan"), a window of its own on the working folder's plan. Its preview
  // flies from the edit boxes as they are at each edit. Not in a replay,
  // whose folder is a passing one.
  void showPlanEditor();
  PlanEditor* planEditor() { return planEditor_.get(); }
  // The session's name as the flight view's saved pictures name it: its
  // journal's file name.
  void setSessionName(const QString& name) { sessionName_ = name; }
  // The run's keys (F2 to F11, Pause and Échap) act from `other`, a window of
  // this session, as from this one.
  void shareRunKeys(QWidget& other);
  // A further window of this session (`name` keeps its place) before its
  // first showing: where the user left it, else beside this one; it stays
  // where moved, and the run's keys act from it.
  void placeFurtherWindow(QWidget& window, const QString& name);

  // The tooltip shown at a point of the canvas: a button's own there, else
  // the zone's, else that of the control under it, else none.
  QString toolTipAt(QPoint canvasPos) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createTimeBar(QWidget* bar);
  void setControlsEnabled(bool on);
  // False when the file could not be written.
  // Focus and selection on edit box n, which did not read as a number, and
  // the status line naming it.
  void pointAtEdit(int n);
  void setStatus(const QString& text);
  // The run in progress at run time t, as the status line shows it.
  RunMoment moment(double t) const;

  TForm1& form_;
  nav::RasterCanvas canvas_;
  nav::CanvasView* view_ = nullptr;
  QScrollArea* area_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* statusPlace_ = nullptr;  // holds status_ (mainwindow.cpp)
  WindowHost host_;
  std::array<QPushButton*, 5> buttons_{};
  std::array<QLineEdit*, 8> edits_{};
  std::array<QLabel*, 8> editLabels_{};  // the label naming each edit box
  std::array<QPlainTextEdit*, 17> memos_{};
  std::array<uint64_t, 17> memoVersions_{};
  std::array<std::string, 17> memoTexts_{};  // the texts the memos show
  uint64_t canvasVersion_ = 0;
  nav::Image shownImage_;  // the canvas as last shown: the next repaint covers only what differs
  bool running_ = false;
  bool closeRequested_ = false;
  bool interruptRequested_ = false;
  bool stopRequested_ = false;
  QActionGroup* speeds_ = nullptr;
  QAction* pause_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* restore_ = nullptr;
  int notesSaid_ = 0;  // notes set so far (setNote)
  RunKind run_ = RunKind::Start;  // the run in progress, or the last one
  SessionRecorder* recorder_ = nullptr;
  bool replayMode_ = false;
  QString statusText_;
  QString note_;
  bool runEndShown_ = false;
  RunEnd lastEnd_ = RunEnd::TimeLimit;
  FlightViewModel flightModel_;
  std::unique_ptr<FlightViewWindow> flightView_;
  QAction* flightViewAction_ = nullptr;
  std::unique_ptr<PlanEditor> planEditor_;
  QString sessionName_;
  QAction* planEditorAction_ = nullptr;
  ReplayBar* replayBar_ = nullptr;
};

}  // namespace navsim
