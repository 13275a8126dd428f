#pragma once
// A recorded session flown from its start as the replay flies it, one cycle
// after another, on a canvas of the test's: what each cycle of the session
// shows, to hold the replay window, the time line or a status line against.

#include "navsim/core/board.h"
#include "navsim/core/form.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim::testing {

class LinearReplay {
 public:
  LinearReplay(const Journal& journal, nav::Canvas& canvas)
      : host(canvas, board, nullptr), replay(journal, form, host) {}

  // Flies on to cycle `c`, or to the session's end when it has fewer; with
  // `toTheEnd`, on past the last cycle to the end of the session (its last
  // run's end and any press after it).
  void flyTo(long c, bool toTheEnd = false) {
    while (replay.cycle() < c && replay.nextCycle()) {
    }
    if (toTheEnd) replay.toEnd();
  }

  TForm1 form;
  NullBoard board;
  ReplayHost host;
  SessionReplay replay;
};

}  // namespace navsim::testing
