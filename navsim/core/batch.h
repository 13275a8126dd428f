#pragma once
// Batch mode: the window's buttons pressed from the command line, without a
// window or a display.
//
//   navsim --batch [--fast] [--altitude T] [--north T] [--east T] [--speed T] [--heading T]
//                  [--vspeed T] [--oxidiser T] [--fuel T] [--cursor FILE] [--snapshot FILE.png]
//                  --press BUTTON [--press BUTTON ...]
//
// The presses run in order on one TForm1 in the current folder, with the same
// handlers as the window. --altitude ... --fuel set the texts of Edit1 ...
// Edit8 (converted later exactly as typed text). Buttons: start (Button1), old
// (Button2), manual (Button3), plan (Button4), conversion (Button5). --fast
// runs on a simulated tick; without it runs are paced in real time. --cursor
// gives the cursor over the run's time; --snapshot saves the canvas after the
// last press.
//
// Standard output gets the console trace as the runs write it, then one line
// "MemoN: TEXT" per memo, Memo1 to Memo17. A press that fails prints
// "error: MESSAGE" on standard error and the later presses still run. Exit
// status: 0; 1 when a press (or the snapshot) failed; 2 for a usage error.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/canvas.h"
#include "navsim/core/flightdata.h"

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
  const std::vector<Sample>& samples() const { return samples_; }


 private:
  std::vector<Sample> samples_;
};

using PngWriter = std::function<bool(const nav::Image&, const std::string&)>;

// `args` are the command-line arguments after the program name; "--batch"
// itself may appear among them anywhere and is passed over. The flight data
// options (--telemetry, --track, --plot, --nmea) may be given too; `writers`
// write the track files and the plot.
int runBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, PngWriter savePng,
             const SessionWriters& writers = {});

// The usage text of the program, ending with a line end.
const char* usageText();

}  // namespace navsim
