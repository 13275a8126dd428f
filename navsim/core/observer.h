#pragma once
// What the runs tell the outputs beside the core (navsim/outputs: telemetry,
// tracks, plot, NMEA): which run starts, the state after every cycle, and
// the end of the run, however it ends. An observer only reads; it never
// changes the simulator's state, its files or its texts, and the
// floating-point work it does inside a click leaves the fault flags as it
// found them.

#include <array>
#include <string>
#include <vector>

#include "navsim/core/runkind.h"

namespace navsim {

class TForm1;
struct Run;
struct Button;
class RunHost;
class FileSource;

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

// Several observers told in turn, in the order they were added: the window's
// flight data outputs and its flight view both hear the runs.
class FlightObservers final : public FlightObserver {
 public:
  void add(FlightObserver* o) {
    if (o) list_.push_back(o);
  }
  void runStarted(const TForm1& f, RunKind kind) override {
    for (FlightObserver* o : list_) o->runStarted(f, kind);
  }
  void cycle(const TForm1& f, const Run& r) override {
    for (FlightObserver* o : list_) o->cycle(f, r);
  }
  void runEnded(const TForm1& f, const Run& r) override {
    for (FlightObserver* o : list_) o->runEnded(f, r);
  }

 private:
  std::vector<FlightObserver*> list_;
};

// Records a whole session (the journal): told of every press before its
// handler runs, it stands between the runs and their host, and the form reads
// its files through it. The window and batch mode set it up.
class SessionRecorder {
 public:
  virtual ~SessionRecorder() = default;
  virtual void press(const Button& button, const std::array<std::string, 8>& edits) = 0;
  // The host the runs should use, standing for `real`.
  virtual RunHost& host(RunHost& real) = 0;
  virtual FileSource& files() = 0;
  // The window's speed (ScaledTick's scale) and pause, told at first and
  // whenever either changes: the status line shows them, the cycles never
  // depend on them.
  virtual void pace(int /*scale*/, bool /*paused*/) {}
};

}  // namespace navsim
