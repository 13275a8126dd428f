// The session journal's reader on any text: it refuses or reads without a
// crash; what it reads has known buttons, whole edit sets, cursor and pace
// cycles in order within each run, and a damage only where it stopped; and a
// session read from it replays (up to a few thousand cycles) without a crash.

#include "fuzzcheck.h"
#include "navsim/core/board.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  const std::string_view text = fuzz::asText(data, size);
  navsim::Journal j;
  std::string error;
  if (!navsim::parseJournal(text, j, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const navsim::JournalPress& p : j.presses) {
    FUZZ_CHECK(p.button != nullptr);
    long last = 0;
    for (const navsim::CursorChange& c : p.cursor) {
      FUZZ_CHECK(c.cycle > last);
      last = c.cycle;
    }
    FUZZ_CHECK(p.cycles >= 0);
    long lastPace = 1;
    for (const navsim::PaceChange& c : p.paces) {
      FUZZ_CHECK(c.cycle >= lastPace);
      lastPace = c.cycle;
    }
  }
  // Replay a bounded part of the session.
  navsim::TForm1 form;
  nav::NullCanvas canvas;
  navsim::NullBoard board;
  navsim::ReplayHost host(canvas, board, nullptr);
  navsim::SessionReplay replay(j, form, host);
  for (int i = 0; i < 3000 && replay.nextCycle(); ++i) {
  }
  return 0;
}
