#pragma once
// Batch mode: the window's buttons pressed without a window or a display.
//
// The presses run in order on one TForm1 in the current folder, with the same
// handlers as the window. The edit texts are converted later exactly as typed
// text. `fast` runs on a simulated tick; without it runs are paced in real
// time. The cursor track gives the cursor over each run's time; a snapshot
// saves the canvas after the last press.
//
// Standard output gets the console trace as the runs write it, then one line
// "MemoN: TEXT" per memo, Memo1 to Memo17. A press that fails prints
// "error: MESSAGE" on standard error and the later presses still run. The
// result is 0, or 1 when a press (or the snapshot) failed, or 128 + the
// signal when an interrupting signal ended the presses. The command line
// that fills the options is the program's (navsim/app).

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/canvas.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/host.h"
#include "navsim/core/observer.h"

namespace navsim {

// The cursor of a batch run: lines "T X Y" (run time in seconds, window client
// pixels) in increasing T. At run time t the cursor is at the (X, Y) of the
// last line whose T has been reached, and at (0, 0) before the first.
class CursorTrack {
 public:
  struct Sample {
    double t;
    nav::TPoint p;
  };

  // Reads the text of a cursor file: blank lines and lines starting with '#'
  // are skipped; every other line holds a real T ('.' as decimal point) and
  // two integers X and Y separated by blanks or tabs. False, with a reason in
  // `error`, for any other line or a T smaller than the one before.
  bool parse(std::string_view text, std::string& error);
  nav::TPoint at(double t) const;

 private:
  std::vector<Sample> samples_;
};

// Reads a cursor file into `track`. False, with a reason naming the file in
// `error`, when it cannot be read (a folder included) or is malformed.
bool loadCursorFile(const std::string& path, CursorTrack& track, std::string& error);

struct BatchOptions {
  bool fast = false;
  std::array<std::optional<std::string>, 8> edits{};  // texts of Edit1 .. Edit8; unset keeps the initial text
  CursorTrack cursor{};
  std::optional<std::string> snapshot{};  // PNG file of the canvas after the last press
  std::vector<const Button*> presses{};   // entries of kButtons, in order
  // Asked after every cycle of a run: true ends the run there, as closing
  // the window does (a campaign's time limit and end condition). Once true
  // it stays true for the rest of that run.
  std::function<bool()> stopAfterCycle{};
  // Whether the runs format and write their console trace, engine files,
  // position file and trajectory log (a campaign case that keeps only its
  // summary wants none of them).
  bool console = true;
  bool engineFiles = true;
  bool positionFiles = true;
  // Told how each run ended, at what run time, and the fault's message.
  std::function<void(RunEnd, double, std::string_view)> runEnded{};
  // The signal that asked the program to end, or 0 (navsim/core/interrupt.h),
  // asked after every cycle and before every press: once it is not 0, the run
  // in progress ends after its cycle (RunEnd::Interrupted), no further button
  // is pressed, and the result is 128 + the signal.
  std::function<int()> interruptSignal{};
};

// A memo's text on one line, as batch mode prints it: several lines are
// joined by "\n" written out.
std::string memoLine(const Memo& memo);

using PngWriter = std::function<bool(const nav::Image&, const std::string&)>;

// Presses the buttons; the runs drive `board` and tell `observer` (the
// flight data outputs, if any) of every run; `recorder` (the journal, if
// any) records the session.
int runBatch(const BatchOptions& options, Board& board, std::FILE* out, std::FILE* err, PngWriter savePng,
             FlightObserver* observer = nullptr, SessionRecorder* recorder = nullptr);

}  // namespace navsim
