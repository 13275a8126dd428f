#pragma once
// Flying a session again from its journal (journal.h): the presses in order,
// each with the edit texts and the file bytes it had, each run with the
// cursor readings it had and ending where it ended. The same code as the
// window's and batch mode's computes every cycle, so the panel, readouts,
// status line and files come back exactly.
//
// Session time runs through the runs one after another: a run's time is
// added to the times of the runs before it; presses take no time.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/raster.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/form.h"
#include "navsim/core/run.h"
#include "navsim/core/stages.h"
#include "navsim/core/statusline.h"
#include "navsim/session/journal.h"

namespace navsim {

// The surroundings of a replayed run: a simulated clock, the recorded cursor,
// a close where the recorded run was closed (or where the journal stops in
// the middle of a run), the canvas and console it is given.
class ReplayHost final : public RunHost {
 public:
  ReplayHost(nav::Canvas& canvas, Board& board, std::FILE* console) : canvas_(canvas), board_(board), console_(console) {}

  // The press being replayed (its cursor readings and end).
  void beginPress(const JournalPress& press);

  // A simulated tick: waiting only moves it on.
  uint32_t tick() override { return now_; }
  void idle(uint32_t ms) override { now_ += ms; }
  nav::TPoint cursor(double t) override;
  std::optional<nav::TPoint> pointerOutside() const override;
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view line) override;
  void cycleEnd() override { ++cycles_; }
  bool closeRequested() override;
  bool stopRequested() override;
  bool interruptRequested() override;
  void runEnded(RunEnd why, double t, std::string_view message) override;

  // The window's pace at the end of the run's cycle flown last, as recorded.
  const Pace& pace();
  // What the status line says now, as the window said it.
  const std::string& statusText() const { return status_; }
  void setStatusText(std::string text) { status_ = std::move(text); }
  long runCycles() const { return cycles_; }

  // The part of the host a checkpoint keeps.
  struct State {
    const JournalPress* press = nullptr;
    long cycles = 0;
    size_t nextChange = 0;
    CursorChange current;
    std::string status;
    uint32_t tick = 0;
    size_t nextPace = 0;
    Pace pace;
  };
  State state() const { return {press_, cycles_, next_, current_, status_, now_, nextPace_, pace_}; }
  void setState(const State& s);

  // A signal asking the program to end (interrupt.h), or 0; none by
  // default. When one comes, the run in progress ends after its cycle as the
  // recorded interruption would, and no later press is replayed.
  std::function<int()> interruptSignal{};

  // For the status line: the run in progress.
  RunKind kind = RunKind::Start;
  char separator = '.';
  const TForm1* form = nullptr;

 private:
  nav::Canvas& canvas_;
  Board& board_;
  std::FILE* console_;
  uint32_t now_ = 0;
  const JournalPress* press_ = nullptr;
  long cycles_ = 0;
  size_t next_ = 0;
  CursorChange current_;
  size_t nextPace_ = 0;
  Pace pace_;
  std::string status_ = "prêt";
};

// A session replayed cycle by cycle.
class SessionReplay final : public FileSource {
 public:
  // The form gets the journal's separator and reads its files from the
  // journal; the host is the form's.
  SessionReplay(const Journal& journal, TForm1& form, ReplayHost& host);
  ~SessionReplay() override;

  // Flies on to the end of the next cycle of the session, pressing the
  // buttons met on the way. False when the session is over (every press
  // done); the presses after the last cycle are done then.
  bool nextCycle();
  // Flies to the end of the session.
  void toEnd();
  // Flies on while the next cycle ends no later than session time `t`.
  void toTime(double t);

  long cycle() const { return cycles_; }        // session cycles flown
  double time() const;                           // session time, s
  // The message of every press that ended with an error, in order.
  const std::vector<std::string>& errors() const { return errors_; }

  // The session's state at a cycle, to come back to it without flying from
  // the start: the form's state and texts, the run in progress, the host,
  // the canvas's picture (compressed) and drawing state.
  struct Checkpoint;
  std::shared_ptr<const Checkpoint> save(const nav::RasterCanvas* canvas) const;
  void restore(const Checkpoint& c, nav::RasterCanvas* canvas);

  // FileSource: a press's recorded files, by name in the order read.
  nav::FileBytes read(const std::string& name, size_t limit) override;

  // Told, as each run is pressed, the wall-clock start its journal recorded.
  std::function<void(std::optional<int64_t> startMs)> runClock{};

 private:
  void startPress(const JournalPress& press);
  void finishRun();
  void endRun();

  const Journal& journal_;
  TForm1& f_;
  ReplayHost& host_;
  size_t next_ = 0;  // the next press
  const JournalPress* press_ = nullptr;
  size_t nextFile_ = 0;
  std::unique_ptr<RunInProgress> run_;
  long cycles_ = 0;
  double base_ = 0;  // session time when the current run started
  std::vector<std::string> errors_;
};


// Batch replay: flies the journal in the current folder with all its normal
// outputs (engine files, position file, log, console on `out`, then the memo
// lines as batch mode prints them). The canvas is saved to `snapshot` at the
// end, and to each file of `snapshots` as it stood at that session time. The
// result is batch mode's: 0, or 1 when a press or a snapshot failed, or 128 +
// the signal that ended the replay (`interruptSignal`, as in batch mode).
// `runClock` is told, as each run is pressed, the wall-clock start its
// journal recorded (none in a format 1 journal), for the outputs that write
// the time of day: they take it instead of the replay's clock.
struct ReplayOptions {
  std::optional<std::string> snapshot;
  std::vector<std::pair<double, std::string>> snapshots;
  std::function<int()> interruptSignal{};
  std::function<void(std::optional<int64_t> startMs)> runClock{};
};
int replayBatch(const Journal& journal, const ReplayOptions& options, Board& board, std::FILE* out, std::FILE* err,
                const PngWriter& savePng, FlightObserver* observer);

}  // namespace navsim
