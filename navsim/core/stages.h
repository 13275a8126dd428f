#pragma once
// Stages and helpers the three runs share: the run frame (set-up, cycles,
// end), pacing, engine files and boards, position record, leg limits, stop
// zone, atmosphere, cursor, consumption, and the small rules they repeat.

#include "navsim/core/form.h"
#include "navsim/core/run.h"
#include "navsim/core/runkind.h"

namespace navsim {

// ---- The run frame ----
// What a run is: its set-up, its cycle, and what its button does after a run
// that ended without a fault.
struct RunProgram {
  RunKind kind;
  void (*setUp)(TForm1&, Run&);
  void (*cycle)(TForm1&, Run&);
  void (*after)(TForm1&) = nullptr;
};
const RunProgram& runProgram(RunKind kind);
const RunProgram& startRunProgram();   // startrun.cpp
const RunProgram& oldRunProgram();     // oldrun.cpp
const RunProgram& manualRunProgram();  // manualrun.cpp

// One run, cycle by cycle: fly() below, and a replay that stops and goes on
// between cycles.
//
// The constructor clears the fault flags and sets the run up; once set up,
// the observer is told the run has started. A set-up that fails tells the
// host (RunHost::runEnded, Error) and throws. Each cycle() is the program's
// cycle, then the observer sees the state, the host shows it, and a request
// to close the window, to stop or to end the program (an interrupting signal)
// ends the run after that cycle, as the stop zone does; a
// fault tells the observer and the host that the run has ended, and throws.
// finish() ends a run whose cycles are over: the observer, then the host with
// the reason, then the button's after-step. However the run ends, the engine
// files' descriptors are let go, and the observer hears of the end once.
class RunInProgress {
 public:
  RunInProgress(TForm1& f, const RunProgram& program);
  // A run taken up again between two of its cycles with the quantities it
  // had then (a replay's checkpoint): no set-up, and the observer is not told.
  RunInProgress(TForm1& f, const RunProgram& program, const Run& resume)
      : f_(f), program_(program), r_(resume), observerTold_(true) {}
  ~RunInProgress();
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;

  bool flying() const { return f_.t < r_.tmax; }
  void cycle();
  void finish();
  Run& run() { return r_; }

 private:
  void tellObserverEnded();

  TForm1& f_;
  const RunProgram& program_;
  Run r_;
  bool observerTold_ = false;
  bool released_ = false;
};

// A whole run of kind `kind`: set-up, cycles while t < tmax, end.
void fly(TForm1& f, RunKind kind);
// Lets go of the descriptors the engine files keep during a run.
void releaseEngineFiles(TForm1& f);

// ---- Set-up pieces ----
void setCycleAndDragAreas(Run& r);  // dt 0.2 s; drag areas 4, 10, 10 m^2
void bindRunFiles(TForm1& f);       // mot1..mot8, trajectoire, carte
void openLog(TForm1& f);            // truncate the trajectory log for this run
void storeBasePoint(Run& r);        // stored latitude and longitude of the base point
void alignStart(TForm1& f, Run& r);  // wait for a whole second of the tick

// ---- Cycle stages ----
void pace(TForm1& f, Run& r);  // wait until the cycle is due
void writeEngineFiles(TForm1& f, Run& r, bool boards);
void recordPosition(TForm1& f, Run& r);  // carte.txt and the two log lines
void atmosphere(TForm1& f, Run& r, bool trace);  // trace: the start run's console line and air above 20000 m
void readCursor(TForm1& f, Run& r);

// ---- Rules the runs repeat ----
// Propellant burnt in one cycle by the eight engines:
// ((sum of the commands) / 120000) x factor x dt.
double propellantUsed(const TForm1& f, double factor, double dt);
void cutAllEngines(TForm1& f);  // every command to 0
// Takes whole turns off a heading while it lies above `above`, then adds
// turns while it lies below `below`.
void reduceTurns(nav::Real& a, double above, double below);
// If a > hi then a := hi; then, if a < lo then a := lo. Inline: the
// regulation clamps about a dozen quantities a cycle.
inline void clamp(nav::Real& a, double lo, double hi) {
  if (a > hi) a = hi;
  if (a < lo) a = lo;
}

}  // namespace navsim
