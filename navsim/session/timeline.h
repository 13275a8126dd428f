#pragma once
// A recorded session laid out on a time line that can be visited at any
// cycle: one replay at the start keeps a checkpoint every kCheckpointCycles
// cycles; going to a cycle restores the checkpoint before it and flies the
// cycles in between. The panel is drawn into the canvas it is given, the
// readouts and edit texts into the form, and the status line is kept as the
// window showed it.

#include <memory>
#include <vector>

#include "common/raster.h"
#include "navsim/core/board.h"
#include "navsim/core/form.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

// A session's outline: how long it lasts, where each run starts and where
// each leg ends, in session time.
struct SessionOutline {
  long cycles = 0;
  double duration = 0;
  std::vector<double> runStarts;   // session times
  std::vector<double> legEnds;     // session times
  std::vector<double> cycleTimes;  // session time at the end of each cycle (index cycle - 1)
};

class ReplayTimeline {
 public:
  static constexpr long kCheckpointCycles = 200;

  // Replays the whole session once to lay it out; the files of its runs go to
  // the current folder (a replay window works in a folder of its own). Then
  // stands at cycle 0, before the first press. A signal that asks the program
  // to end cuts the layout short (the caller then ends).
  ReplayTimeline(const Journal& journal, TForm1& form, nav::RasterCanvas& canvas);
  ~ReplayTimeline();

  long cycles() const { return outline_.cycles; }
  const SessionOutline& outline() const { return outline_; }
  long cycle() const { return replay_->cycle(); }
  // Session time at the current cycle, s.
  double time() const;
  // The cycle whose end is the last at or before session time t.
  long cycleAt(double t) const;
  // Goes to cycle c (0 .. cycles()): the state the window showed at the end
  // of that cycle. At cycles() the presses after the last cycle are done too.
  void seek(long c);
  // One cycle on, as playing does; false at the end.
  bool next();
  const std::string& statusText() const { return host_.statusText(); }

 private:
  const Journal& journal_;
  TForm1& form_;
  nav::RasterCanvas& canvas_;
  NullBoard board_;
  ReplayHost host_;
  std::unique_ptr<SessionReplay> replay_;
  SessionOutline outline_;
  std::vector<std::shared_ptr<const SessionReplay::Checkpoint>> checkpoints_;  // every kCheckpointCycles
  bool atEnd_ = false;
};

}  // namespace navsim
