#pragma once
// What a run needs from its surroundings: the millisecond tick, a way to wait,
// the cursor, the canvas, the boards and the console. The window, batch mode
// and the tests each provide their own.

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/canvas.h"
#include "navsim/core/board.h"

namespace navsim {

// Why a flight run ended.
enum class RunEnd {
  TimeLimit,     // its time ran out
  StopZone,      // the cursor rested on the stop mark
  WindowClosed,  // the user closed the window during the run
  UserStop,      // the user asked the window to stop the run (its stop key or button)
  Error,         // a fault or a failure ended the click
  Interrupted,   // the program was asked to end (SIGINT, SIGTERM or SIGHUP) during the run
};

// The cursor reading of a pointer that is not over the window: a point
// inside no zone.
inline constexpr nav::TPoint kCursorNowhere{-1, -1};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The system's 32-bit millisecond counter; it wraps around.
  virtual uint32_t tick() = 0;
  // Waits about `ms` milliseconds (at least 1) while a run paces itself. The
  // window keeps itself alive meanwhile; a simulated tick just moves on.
  virtual void idle(uint32_t ms) = 0;
  // The cursor position in window client pixels, read once per cycle; `t` is
  // the run time of the cycle (after its time step).
  virtual nav::TPoint cursor(double t) = 0;
  // Where the pointer was, in panel pixels, when the last cursor() found it
  // away from the window (cursor() then gave kCursorNowhere); empty when it
  // was over the window, and in batch mode.
  virtual std::optional<nav::TPoint> pointerOutside() const { return std::nullopt; }
  virtual nav::Canvas& canvas() = 0;
  virtual Board& board() = 0;
  // One line of the console (standard output); the line end is added.
  virtual void consoleLine(std::string_view line) = 0;
  // Whether anyone reads the console, the engine files, and the position
  // file with the trajectory log. A campaign case that keeps only its
  // summary says no to all three: the runs then neither format nor write
  // them, and everything else they do is the same.
  virtual bool wantsConsole() const { return true; }
  virtual bool wantsEngineFiles() const { return true; }
  virtual bool wantsPositionFiles() const { return true; }
  // Whether anyone looks at the canvas: batch mode without a snapshot and a
  // campaign case do not. The runs then skip the panel's drawing and what
  // only its pixels need (panel.cpp), and keep every fault check it makes.
  virtual bool wantsPanel() const { return true; }
  // Called once a run's set-up has passed (its boxes read, its plan taken),
  // before its first cycle: a start refused on its boxes never gets here.
  virtual void runStarted() {}
  // Called at the end of every cycle: the window shows the memos and the
  // canvas as they now are.
  virtual void cycleEnd() {}
  // True once the user has asked to close the window during a run: the run
  // ends after the current cycle.
  virtual bool closeRequested() { return false; }
  // True once the user has asked to stop the run (the window's stop key or
  // button): the run ends after the current cycle, as on the stop mark.
  virtual bool stopRequested() { return false; }
  // True once the program has been asked to end (an interrupt, termination
  // or hang-up signal): the run ends after the current cycle, its outputs
  // complete, and the program then ends.
  virtual bool interruptRequested() { return false; }
  // Called once when a flight run ends, however it ends: `t` is the run time
  // then, `message` the error's text (empty unless `why` is Error). The
  // window shows it in its status line; nothing else depends on it.
  virtual void runEnded(RunEnd why, double t, std::string_view message) {
    (void)why, (void)t, (void)message;
  }
  // A short note for the user (the window's status line), e.g. a file that
  // could not be written. Never part of any output; batch mode ignores it.
  virtual void status(std::string_view text) { (void)text; }
};

}  // namespace navsim
