// The scaled tick the window paces its runs on, and the runs flown while the
// speed changes, pauses and stops: the same cycles, files and console as at
// real time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;

TEST(ScaledTick, FollowsItsClockAtTheChosenSpeedWithoutJumps) {
  SimTick real(1000);
  ScaledTick t(real);
  // At ×1 it reads as its clock.
  EXPECT_EQ(t.tick(), 1000u);
  real.idle(50);
  EXPECT_EQ(t.tick(), 1050u);

  // ×10: no jump at the change, then ten milliseconds for each real one; a
  // wait of 200 ms takes 20 real ones.
  t.setScale(10);
  EXPECT_EQ(t.tick(), 1050u);
  real.idle(20);
  EXPECT_EQ(t.tick(), 1250u);
  t.idle(200);
  EXPECT_EQ(real.tick(), 1090u);
  EXPECT_EQ(t.tick(), 1450u);

  // Paused: it stands still while its clock goes on, and a wait is one of
  // real time; resumed, it goes on from where it stood.
  t.setPaused(true);
  t.idle(100);
  real.idle(400);
  EXPECT_EQ(t.tick(), 1450u);
  t.setPaused(false);
  real.idle(1);
  EXPECT_EQ(t.tick(), 1460u);

  // No limit: it moves only when waited on, at once.
  t.setScale(ScaledTick::kNoLimit);
  const uint32_t realBefore = real.tick();
  t.idle(200);
  EXPECT_EQ(t.tick(), 1660u);
  EXPECT_EQ(real.tick(), realBefore);
  // The rest of a wait skipped, whatever the state.
  t.setPaused(true);
  t.skip(300);
  EXPECT_EQ(t.tick(), 1960u);
  EXPECT_TRUE(t.paused());
}

TEST(ScaledTick, RealWaitIsRoundedUpAndWrapsWithItsClock) {
  SimTick real(0xFFFFFFF0u);
  ScaledTick t(real);
  struct Case {
    int scale;
    uint32_t ms, real;
  } cases[] = {{1, 7, 7}, {1, 0, 1}, {10, 200, 20}, {10, 201, 21}, {10, 5, 1}, {100, 200, 2}, {ScaledTick::kNoLimit, 200, 0}};
  for (const Case& c : cases) {
    t.setScale(c.scale);
    EXPECT_EQ(t.realMs(c.ms), c.real) << "scale " << c.scale << ", " << c.ms << " ms";
  }
  // ×100 across the 32-bit wrap-around of the real tick: differences stay right.
  t.setScale(100);
  const uint32_t before = t.tick();
  real.idle(32);
  EXPECT_EQ(static_cast<int32_t>(t.tick() - before), 3200);
}

// The start alignment waits for a reading within the first 5 ms of a whole
// second. At a scale the tick moves in steps of the scale: a wait must land on
// the tick it was for, or a start pressed at ×10 or ×100 could wait forever.
TEST(ScaledTick, AWaitForAWholeSecondLandsOnIt) {
  for (int scale : {2, 10, 100}) {
    for (uint32_t start : {0u, 7u, 999u, 12345u, 0xFFFFFF00u}) {
      SimTick real(start);
      ScaledTick t(real);
      real.idle(3);  // the scale changes between two real milliseconds
      t.setScale(scale);
      real.idle(1);
      uint32_t t0 = t.tick();
      int waits = 0;
      while (t0 % 1000 > 5 && waits < 5) {
        t.idle(1000 - t0 % 1000);
        t0 = t.tick();
        ++waits;
      }
      EXPECT_LE(t0 % 1000, 5u) << "scale " << scale << ", start " << start;
      EXPECT_LE(waits, 2) << "scale " << scale << ", start " << start;  // two across the wrap-around
    }
  }
}

// A host whose tick runs at a speed that a script changes during the run, as
// the window's time bar does; the user resumes a pause after a few waits.
class ScaledHost : public FakeHost {
 public:
  ScaledHost() : clock(real) {}
  uint32_t tick() override { return clock.tick(); }
  void idle(uint32_t ms) override {
    if (clock.paused() && ++pausedWaits % 5 == 0) clock.setPaused(false);
    if (stopRequested()) {
      clock.skip(ms);
      return;
    }
    clock.idle(ms);
  }
  bool stopRequested() override { return stopAfter > 0 && cycles >= stopAfter; }
  void runEnded(RunEnd why, double t, std::string_view) override {
    end = why;
    endTime = t;
  }

  SimTick real;
  ScaledTick clock;
  long stopAfter = 0;
  long pausedWaits = 0;
  RunEnd end = RunEnd::Error;
  double endTime = -1;
};

// What a run leaves: the console, the memos and every file of the folder.
struct Outputs {
  std::vector<std::string> console;
  std::vector<std::string> memos;
  std::map<std::string, std::string> files;
  bool operator==(const Outputs&) const = default;
};

// The sample flight from the typed conditions of docs/user/window.md, on `host` until
// it ends the run.
Outputs flySample(FakeHost& host) {
  ScratchDir dir;
  TForm1 f;
  f.host = &host;
  testing::loadSample(f, "60");
  f.Button1Click();
  Outputs out;
  out.console = host.console;
  for (const Memo& m : f.memo) out.memos.push_back(m.text());
  for (const auto& e : std::filesystem::directory_iterator("."))
    out.files[e.path().filename().string()] = readFile(e.path().string());
  return out;
}

TEST(SpeedOfTheRuns, ChangesOnlyThePacing) {
  FakeHost plain;
  plain.closeAfter = 400;  // 80 s: past the first position record
  const Outputs atRealTime = flySample(plain);
  ASSERT_EQ(atRealTime.console.size(), 400u);
  ASSERT_EQ(atRealTime.files.count("carte.txt"), 1u);

  // ×10, ×100, no limit, a pause, ×2, then ×1 again, each for a stretch of the run.
  ScaledHost scaled;
  scaled.closeAfter = 400;
  const std::map<long, std::function<void()>> script = {
      {50, [&] { scaled.clock.setScale(10); }},
      {100, [&] { scaled.clock.setScale(100); }},
      {150, [&] { scaled.clock.setScale(ScaledTick::kNoLimit); }},
      {200, [&] { scaled.clock.setPaused(true); }},
      {260, [&] { scaled.clock.setScale(2); }},
      {320, [&] { scaled.clock.setScale(1); }},
  };
  scaled.onCycleEnd = [&] {
    if (auto it = script.find(scaled.cycles); it != script.end()) it->second();
  };
  const Outputs changing = flySample(scaled);
  EXPECT_TRUE(changing == atRealTime);
  EXPECT_EQ(changing.console, atRealTime.console);
  EXPECT_EQ(changing.files, atRealTime.files);
  EXPECT_GT(scaled.pausedWaits, 0);
  // The run took less time than at real time, the pause included.
  EXPECT_LT(scaled.real.tick(), plain.now);
}

// The user's stop ends the run after its current cycle, as closing the window
// does: the same cycles, said as the user's stop.
TEST(SpeedOfTheRuns, StopEndsAfterTheCurrentCycle) {
  FakeHost closed;
  closed.closeAfter = 350;
  const Outputs byClose = flySample(closed);

  ScaledHost stopped;
  stopped.stopAfter = 350;
  stopped.clock.setScale(ScaledTick::kNoLimit);
  const Outputs byStop = flySample(stopped);
  EXPECT_EQ(stopped.end, RunEnd::UserStop);
  EXPECT_NEAR(stopped.endTime, 70, 1e-9);
  EXPECT_EQ(byStop.console, byClose.console);
  EXPECT_EQ(byStop.files, byClose.files);
  EXPECT_EQ(byStop.memos, byClose.memos);
}

}  // namespace
}  // namespace navsim
