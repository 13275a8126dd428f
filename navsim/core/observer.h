#pragma once
// What the runs tell the outputs beside the core (navsim/data: telemetry,
// tracks, plot, NMEA): which run starts, the state after every cycle, and
// the end of the run, however it ends. An observer only reads; it never
// changes the simulator's state, its files or its texts, and the
// floating-point work it does inside a click leaves the fault flags as it
// found them.

#include "navsim/core/runkind.h"

namespace navsim {

class TForm1;
struct Run;

class FlightObserver {
 public:
  virtual ~FlightObserver() = default;
  // A run has been set up and its cycles begin.
  virtual void runStarted(const TForm1& f, RunKind kind) = 0;
  // After every cycle of a run, with the state that cycle left.
  virtual void cycle(const TForm1& f, const Run& r) = 0;
  // Once the run has ended, by its time, the stop zone, a close or a fault.
  virtual void runEnded(const TForm1& f, const Run& r) = 0;
};

}  // namespace navsim
