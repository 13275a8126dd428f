#pragma once
// Stages and helpers the three runs share: the run frame (set-up, cycles,
// end), pacing, engine files and boards, position record, leg limits, stop
// zone, atmosphere, cursor, consumption, and the small rules they repeat.

#include "navsim/core/form.h"
#include "navsim/core/run.h"
#include "navsim/core/runkind.h"

namespace navsim {

// ---- The run frame ----
// A whole run of kind `kind`: fault flags cleared, set-up, cycles while
// t < tmax. Once the set-up is done the observer is told that the run has
// started, after each cycle it sees the state, and at the end, however the
// run ends, it is told so. After each cycle the window shows what changed; a
// request to close the window ends the run after the current cycle, as the
// stop zone does. The engine files' descriptors are let go however the run
// ends, and the host is told why it ended and at what time
// (RunHost::runEnded).
void fly(TForm1& f, RunKind kind, void (*setUp)(TForm1&, Run&), void (*cycle)(TForm1&, Run&));
void runCycles(TForm1& f, Run& r, void (*cycle)(TForm1&, Run&));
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
// If a > hi then a := hi; then, if a < lo then a := lo.
void clamp(nav::Real& a, double lo, double hi);

}  // namespace navsim
