/*
 * Replays a recorded session by putting recorded inputs in place of the live ones. ReplayHost
 * plays the window's part: a tick that moves only when waited on, the recorded cursor and pace
 * looked up by cycle number, and close, stop or interrupt requests once the recorded cycle count
 * is reached. SessionReplay goes through the presses in order: it gives each press its edit texts,
 * serves the form the recorded file bytes in place of the disk, and flies runs one cycle at a
 * time. It adds each run's time onto base_ and can save and restore checkpoints that hold a
 * run-length packed canvas. replayBatch flies the snapshot times in order, then to the end, and
 * prints errors and memo lines.
 */
#include "navsim/session/replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>

#include "common/click.h"
#include "common/fpfault.h"
#include "common/localereal.h"
#include "navsim/core/buttons.h"
#include "navsim/core/guidance.h"

namespace navsim {

// ---- ReplayHost ----

void ReplayHost::beginPress(const JournalPress& press) {
  press_ = &press;
  cycles_ = 0;
  next_ = 0;
  current_ = CursorChange{};
  nextPace_ = 0;
  pace_ = press.pace;
}

const Pace& ReplayHost::pace() {
  // Applies every recorded change whose cycle is at most the cycles flown; e.g. a change at 412
  // holds from the end of cycle 412.
  while (press_ && nextPace_ < press_->paces.size() && press_->paces[nextPace_].cycle <= cycles_)
    pace_ = press_->paces[nextPace_++].pace;
  return pace_;
}

nav::TPoint ReplayHost::cursor(double) {
  // Cursor readings belong to the cycle about to fly. With changes at cycles 1 and 9, cycles 1 to
  // 8 read the first and cycle 9 on reads the second; before any change the default is 0 0 over
  // the window.
  const long cycle = cycles_ + 1;
  while (press_ && next_ < press_->cursor.size() && press_->cursor[next_].cycle <= cycle) current_ = press_->cursor[next_++];
  // Outside the window the run gets kCursorNowhere, and the recorded point comes from
  // pointerOutside.
  return current_.over ? current_.at : kCursorNowhere;
}

std::optional<nav::TPoint> ReplayHost::pointerOutside() const {
  if (current_.over) return std::nullopt;
  return current_.at;
}

void ReplayHost::consoleLine(std::string_view line) {
  if (!console_) return;
  std::fwrite(line.data(), 1, line.size(), console_);
  std::fputc('\n', console_);
}

// The recorded run was closed after its last cycle, or the journal stops in
// the middle of the run: the replay ends it there.
bool ReplayHost::closeRequested() {
  if (!press_) return false;
  // A journal cut inside a run (end None) stops at the last count it holds, i.e. the last "cycles"
  // line.
  if (press_->end == JournalEnd::Closed || press_->end == JournalEnd::None) return cycles_ >= press_->cycles;
  return false;
}

// The recorded run was stopped by the user after its last cycle.
bool ReplayHost::stopRequested() {
  return press_ && press_->end == JournalEnd::UserStop && cycles_ >= press_->cycles;
}

// The recorded run was ended by a signal to the program after its last cycle.
bool ReplayHost::interruptRequested() {
  // A live signal counts before the recorded end, so Ctrl-C stops a replay after the cycle in
  // progress.
  if (interruptSignal && interruptSignal() != 0) return true;
  return press_ && press_->end == JournalEnd::Interrupted && cycles_ >= press_->cycles;
}

void ReplayHost::runEnded(RunEnd why, double t, std::string_view message) {
  // The end text uses the form's time and readouts at the run's end and replaces the status line.
  if (!form) return;
  status_ = runEndText({kind, t, form->ivoy, form->z}, why, message, separator);
}

void ReplayHost::setState(const State& s) {
  press_ = s.press;
  cycles_ = s.cycles;
  next_ = s.nextChange;
  current_ = s.current;
  status_ = s.status;
  now_ = s.tick;
  nextPace_ = s.nextPace;
  pace_ = s.pace;
}

// ---- SessionReplay ----

struct SessionReplay::Checkpoint {
  long cycles = 0;
  size_t next = 0;
  size_t nextFile = 0;
  double base = 0;
  SimulatorState state;
  std::array<std::string, kEditBoxes> edits;
  std::array<Memo, kMemoBoxes> memos;
  std::optional<Run> run;
  ReplayHost::State host;
  RunKind kind = RunKind::Start;
  // The canvas: its picture as runs of one colour, and its drawing state.
  int width = 0, height = 0;
  // Pixels packed as (count, colour) pairs: a 1440×900 face-coloured panel with a small drawing
  // takes a few entries, not 1296000.
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // (count, pixel)
  nav::TColor pen = 0, brush = 0;
  int penWidth = 1;
  nav::TPoint penPos;
};

SessionReplay::SessionReplay(const Journal& journal, TForm1& form, ReplayHost& host)
    : journal_(journal), f_(form), host_(host) {
  // The form and host use the journal's separator, so texts and files are written as they were in
  // the recorded session.
  f_.decimalSeparator = journal.separator;
  f_.files = this;
  f_.host = &host_;
  host_.separator = journal.separator;
  host_.form = &f_;
}

SessionReplay::~SessionReplay() {
  // The run holds the form and is dropped first; the form's file source is cleared only if it
  // still points here.
  run_.reset();
  if (f_.files == this) f_.files = nullptr;
}

nav::FileBytes SessionReplay::read(const std::string& name, size_t limit) {
  if (press_) {
    // Files are searched forward in the order recorded; names skipped on the way are not offered
    // again within this press.
    while (nextFile_ < press_->files.size()) {
      const JournalFile& file = press_->files[nextFile_++];
      if (file.name != name) continue;
      nav::FileBytes content = file.content;
      // A read never gets more than its limit.
      if (content.bytes.size() > limit) content.bytes.resize(limit);
      return content;
    }
  }
  // A name the press did not record reads as missing (ENOENT).
  return nav::FileBytes{{}, ENOENT};
}

double SessionReplay::time() const { return run_ ? base_ + f_.t : base_; }

void SessionReplay::startPress(const JournalPress& press) {
  press_ = &press;
  nextFile_ = 0;
  f_.edit = press.edits;
  host_.beginPress(press);
  const Button& b = *press.button;
  // A button that is not a run calls its handler directly and takes no cycle; an exception is kept
  // as that press's error.
  if (!b.isRun()) {
    try {
      nav::fpClear();
      (f_.*b.handler)();
    } catch (const std::exception& e) {
      errors_.push_back(e.what());  // as a press in the window or batch mode ends
    }
    return;
  }
  host_.kind = *b.run;
  host_.setStatusText(runStartText(*b.run));
  // Outputs that write the time of day get the recorded start (none for a format 1 journal).
  if (runClock) runClock(press.startMs);
  try {
    nav::fpClear();
    run_ = std::make_unique<RunInProgress>(f_, runProgram(*b.run));
  } catch (const std::exception& e) {
    errors_.push_back(e.what());
  }
}

// The end of a run whose cycles are over; a failure then (closing its log)
// ends the press as it did.
void SessionReplay::finishRun() {
  try {
    run_->finish();
  } catch (const std::exception& e) {
    errors_.push_back(e.what());
  }
}

// The next run's session time starts where this one ended: a 60 s run, then 12 s of the next,
// gives time() 72.
void SessionReplay::endRun() {
  base_ += f_.t;
  run_.reset();
}

// Presses that fly no cycle are done inside the loop, so each true result stands for exactly one
// cycle flown.
bool SessionReplay::nextCycle() {
  for (;;) {
    if (run_) {
      try {
        run_->cycle();
      } catch (const std::exception& e) {
        // The run has ended on its fault (the host and the observer know).
        errors_.push_back(e.what());
        // A cycle that threw still counts as a session cycle, and its run is over.
        ++cycles_;
        endRun();
        return true;
      }
      ++cycles_;
      if (run_->flying()) {
        const Pace& pace = host_.pace();
        host_.setStatusText(runProgressText({host_.kind, f_.t, f_.ivoy, f_.z}, f_.decimalSeparator,
                                            paceText(pace.scale), pace.paused));
      } else {
        finishRun();
        endRun();
      }
      return true;
    }
    if (next_ >= journal_.presses.size()) return false;
    // A signal stops the replay between presses; the presses after it are not replayed.
    if (host_.interruptSignal && host_.interruptSignal() != 0) return false;
    startPress(journal_.presses[next_++]);
    // A run whose set-up left it no cycle to fly ends at once.
    if (run_ && !run_->flying()) {
      finishRun();
      endRun();
    }
  }
}

void SessionReplay::toEnd() {
  while (nextCycle()) {
  }
}

void SessionReplay::toTime(double t) {
  // The next cycle's end time is this one's plus the cycle; a new run starts
  // at the session time where the one before ended.
  for (;;) {
    // Cycles are 0.2 s: with base_ 60 and run time 10 the next cycle ends at 70.2; between runs
    // the next run's first cycle ends at base_ + 0.2.
    const double next = run_ && run_->flying() ? base_ + f_.t + 0.2 : base_ + 0.2;
    // The 1e-9 allows for rounding in the summed times, so toTime(70.2) still flies the cycle that
    // ends at 70.2.
    if (next > t + 1e-9) return;
    if (!nextCycle()) return;
  }
}

std::shared_ptr<const SessionReplay::Checkpoint> SessionReplay::save(const nav::RasterCanvas* canvas) const {
  auto c = std::make_shared<Checkpoint>();
  c->cycles = cycles_;
  c->next = next_;
  c->nextFile = nextFile_;
  c->base = base_;
  c->state = f_;
  c->edits = f_.edit;
  c->memos = f_.memo;
  if (run_) c->run = run_->run();
  c->host = host_.state();
  c->kind = host_.kind;
  if (canvas) {
    const nav::Image& img = canvas->image();
    c->width = img.width;
    c->height = img.height;
    for (const uint32_t px : img.pixels) {
      if (!c->runs.empty() && c->runs.back().second == px)
        ++c->runs.back().first;
      else
        c->runs.push_back({1, px});
    }
    c->pen = canvas->penColor();
    c->brush = canvas->brushColor();
    c->penWidth = canvas->penWidth();
    c->penPos = canvas->penPos();
  }
  return c;
}

void SessionReplay::restore(const Checkpoint& c, nav::RasterCanvas* canvas) {
  run_.reset();
  cycles_ = c.cycles;
  next_ = c.next;
  // The press in progress is the one just before next; none before any press.
  press_ = c.next > 0 ? &journal_.presses[c.next - 1] : nullptr;
  nextFile_ = c.nextFile;
  base_ = c.base;
  static_cast<SimulatorState&>(f_) = c.state;
  f_.edit = c.edits;
  f_.memo = c.memos;
  host_.setState(c.host);
  host_.kind = c.kind;
  // The run is rebuilt from its saved state only when the press is a run button.
  if (c.run && press_ && press_->button->isRun()) run_ = std::make_unique<RunInProgress>(f_, runProgram(*press_->button->run), *c.run);
  // A checkpoint saved without a canvas (width 0) leaves the canvas as it is.
  if (canvas && c.width > 0) {
    nav::Image img;
    img.width = c.width;
    img.height = c.height;
    img.pixels.reserve(static_cast<size_t>(c.width) * c.height);
    for (const auto& [count, px] : c.runs) img.pixels.insert(img.pixels.end(), count, px);
    canvas->setImage(img);
    canvas->setPenColor(c.pen);
    canvas->setBrushColor(c.brush);
    canvas->setPenWidth(c.penWidth);
    canvas->moveTo(c.penPos.x, c.penPos.y);
  }
  nav::fpClear();
}

// ---- Batch replay ----

int replayBatch(const Journal& journal, const ReplayOptions& options, Board& board, std::FILE* out, std::FILE* err,
                const PngWriter& savePng, FlightObserver* observer) {
  std::unique_ptr<nav::RasterCanvas> raster;
  nav::NullCanvas nullCanvas;
  // A picture is drawn only when a snapshot is asked for; otherwise drawing goes to a NullCanvas.
  if (options.snapshot || !options.snapshots.empty())
    raster = std::make_unique<nav::RasterCanvas>(1440, 900, nav::clBtnFace);
  nav::Canvas& canvas = raster ? static_cast<nav::Canvas&>(*raster) : nullCanvas;

  int status = 0;
  ReplayHost host(canvas, board, out);
  host.interruptSignal = options.interruptSignal;
  TForm1 form;
  form.observer = observer;
  size_t errorsShown = 0;
  // Prints only the errors not yet shown; out is flushed first so errors come in order with the
  // console lines.
  const auto showErrors = [&](const SessionReplay& r) {
    for (; errorsShown < r.errors().size(); ++errorsShown) {
      std::fflush(out);
      std::fprintf(err, "error: %s\n", r.errors()[errorsShown].c_str());
      std::fflush(err);
      status = 1;
    }
  };
  {
    SessionReplay replay(journal, form, host);
    replay.runClock = options.runClock;
    const auto saveSnapshot = [&](const std::string& path) {
      // A missing PNG writer counts as a failed snapshot.
      if (!(savePng && savePng(raster->image(), path))) {
        std::fprintf(err, "error: cannot write the snapshot '%s'\n", path.c_str());
        status = 1;
      }
    };
    std::vector<std::pair<double, std::string>> snapshots = options.snapshots;
    // Snapshots are taken in time order; a stable sort keeps the order given for equal times.
    std::stable_sort(snapshots.begin(), snapshots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [t, path] : snapshots) {
      replay.toTime(t);
      showErrors(replay);
      saveSnapshot(path);
    }
    replay.toEnd();
    showErrors(replay);
    // The position file is closed before the final snapshot and the memo lines.
    form.trajectoire.close();
    if (options.snapshot) saveSnapshot(*options.snapshot);
  }
  for (int n = 1; n <= kMemoBoxes; ++n) std::fprintf(out, "Memo%d: %s\n", n, memoLine(form.memoN(n)).c_str());
  std::fflush(out);
  // A signal's 128 + number replaces the 0 or 1 status.
  if (const int sig = options.interruptSignal ? options.interruptSignal() : 0) status = 128 + sig;
  return status;
}

}  // namespace navsim
