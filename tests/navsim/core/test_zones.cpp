// How a run tells its host that it ended, and the table of cursor zones: each
// zone acts where its rectangle says, in the runs it names, and nowhere else.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "fakehost.h"
#include "recordingcanvas.h"
#include "navsim/core/guidance.h"
#include "navsim/core/observer.h"
#include "navsim/core/form.h"
#include "navsim/core/zones.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

struct Ending {
  RunEnd why;
  double t;
  std::string message;
};

// Records the run ends and every rectangle drawn.
class RecordingHost : public FakeHost {
 public:
  RecordingHost() : FakeHost(&canvas_) {}
  void runEnded(RunEnd why, double t, std::string_view message) override {
    endings.push_back({why, t, std::string(message)});
  }
  std::vector<Ending> endings;

  testing::RecordingCanvas canvas_;
};

// A vehicle in flight 1000 m up, moving north, every engine at a middle
// command, a two-leg plan: each run has something for every zone to change.
void prepare(TForm1& f) {
  f.edit = {"1000", "100", "50", "200", "10", "-5", "3000", "500"};
  f.voyage[1][kPlanNorth] = 5000, f.voyage[1][kPlanAltitude] = 1000, f.voyage[1][kPlanHorizontalLimit] = 100, f.voyage[1][kPlanVerticalLimit] = 30, f.voyage[1][kPlanLegEnd] = 6;
  f.voyage[2][kPlanNorth] = 9000, f.voyage[2][kPlanAltitude] = 800, f.voyage[2][kPlanHorizontalLimit] = 100, f.voyage[2][kPlanVerticalLimit] = 30, f.voyage[2][kPlanLegEnd] = 6;
  f.ivoy = 1;
  f.mas = 8000;
  f.z = 1000;
  f.xabs = 100;
  f.yabs = 50;
  f.vx = 30;
  f.vz = -5;
  f.motzag = f.motzad = f.motzdg = f.motzdd = 15000;
  f.motxag = 2100, f.motxad = 2000, f.motxrg = f.motxrd = 1000;
}

void press(TForm1& f, unsigned run) {
  if (run == kStartRun) f.Button1Click();
  if (run == kOldRun) f.Button2Click();
  if (run == kManualRun) f.Button3Click();
}

// What a zone can change: time, leg, motion, commands, readouts.
std::string fingerprint(const TForm1& f) {
  std::string s;
  for (double v : std::initializer_list<double>{f.t, double(f.ivoy), f.z, f.xabs, f.yabs, f.vx, f.vy, f.vz, f.motzag, f.motzad, f.motzdg,
                                               f.motzdd, f.motxag, f.motxad, f.motxrg, f.motxrd})
    s += std::to_string(v) + " ";
  for (const Memo& m : f.memo) s += m.text() + "|";
  return s;
}

struct Flown {
  std::string state;
  std::vector<std::array<int32_t, 4>> rects;
};

// Twelve cycles of `run` with the cursor resting at `pt`.
Flown fly(unsigned run, nav::TPoint pt) {
  ScratchDir dir;
  RecordingHost host;
  TForm1 f;
  f.host = &host;
  prepare(f);
  host.cursorAt = [pt](double) { return pt; };
  host.closeAfter = 12;
  press(f, run);
  Flown flown{fingerprint(f), {}};
  for (const testing::DrawCall& r : host.canvas_.rectangles())
    flown.rects.push_back({r.from.x, r.from.y, r.to.x, r.to.y});
  return flown;
}

constexpr unsigned kRuns[] = {kStartRun, kOldRun, kManualRun};
constexpr nav::TPoint kNowhere{-1, -1};

TEST(CursorZones, EachZoneActsInsideItsRectangleInItsRunsOnly) {
  for (unsigned run : kRuns) {
    const Flown idle = fly(run, kNowhere);
    for (const Zone& z : kZones) {
      SCOPED_TRACE(std::string(z.id) + " in run " + std::to_string(run));
      const Flown inside = fly(run, {(z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2});
      if (z.runs & run) {
        EXPECT_NE(inside.state, idle.state) << "no effect inside";
        bool painted = false;
        for (const auto& r : inside.rects) painted = painted || r == std::array<int32_t, 4>{z.x1, z.y1, z.x2, z.y2};
        EXPECT_TRUE(painted) << "its mark is not painted where the table says";
        // On the edge: in no zone.
        EXPECT_EQ(fly(run, {z.x1, z.y1}).state, idle.state);
        EXPECT_EQ(fly(run, {z.x2, (z.y1 + z.y2) / 2}).state, idle.state);
      } else {
        EXPECT_EQ(inside.state, idle.state) << "acts in a run the table does not name";
      }
    }
  }
}

TEST(CursorZones, InertSquaresDoNothingAndZonesDoNotOverlap) {
  const Flown idle = fly(kManualRun, kNowhere);
  for (const Zone& z : kInertSquares) {
    SCOPED_TRACE(std::to_string(z.x1) + "," + std::to_string(z.y1));
    const Flown inside = fly(kManualRun, {(z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2});
    EXPECT_EQ(inside.state, idle.state);
    bool painted = false;
    for (const auto& r : inside.rects) painted = painted || r == std::array<int32_t, 4>{z.x1, z.y1, z.x2, z.y2};
    EXPECT_TRUE(painted);
  }
  for (const Zone& a : kZones) {
    EXPECT_EQ(zoneAt({(a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2}), &a) << a.id;
    EXPECT_TRUE(a.x2 <= kPanelWidth && a.y2 <= kPanelHeight) << a.id;
  }
  EXPECT_EQ(zoneAt(kNowhere), nullptr);
}

struct RunEnding : ::testing::Test {
  ScratchDir dir;
  RecordingHost host;
  TForm1 f;
  RunEnding() {
    f.host = &host;
    prepare(f);
    host.keepConsole = false;
  }
};

// Each way a run ends is reported once, with the run time then.
// Counts what the outputs hear of the runs.
struct CountingObserver : FlightObserver {
  void runStarted(const TForm1&, RunKind) override { ++started; }
  void cycle(const TForm1&, const Run&) override { ++cycles; }
  void runEnded(const TForm1& f, const Run&) override {
    ++ended;
    endedAt = f.t;
  }
  int started = 0, ended = 0;
  long cycles = 0;
  double endedAt = -1;
};

TEST_F(RunEnding, StopZoneCloseInterruptAndErrorAreReportedWithTheirTime) {
  const Zone& stop = kZones[0];
  ASSERT_STREQ(stop.id, "arret");
  struct Case {
    const char* name;
    unsigned run;
    nav::TPoint cursor;
    long closeAfter;
    const char* badEdit;  // text put into Edit7, read by every run
    RunEnd why;
    double t;
    long interruptAfter = 0;  // an interrupting signal after this many cycles
  } cases[] = {
      // The stop mark sees the cursor read in the cycle before.
      {"StopStart", kStartRun, {270, 110}, 0, nullptr, RunEnd::StopZone, 0.4},
      {"StopOld", kOldRun, {270, 110}, 0, nullptr, RunEnd::StopZone, 0.4},
      {"StopManual", kManualRun, {270, 110}, 0, nullptr, RunEnd::StopZone, 0.4},
      {"CloseStart", kStartRun, kNowhere, 3, nullptr, RunEnd::WindowClosed, 0.6},
      {"CloseManual", kManualRun, kNowhere, 5, nullptr, RunEnd::WindowClosed, 1.0},
      {"CloseOnStop", kStartRun, {270, 110}, 2, nullptr, RunEnd::WindowClosed, 0.4},
      {"ErrorAtSetUp", kManualRun, kNowhere, 0, "abc", RunEnd::Error, 0},
      // A signal ends the run after the cycle it came in, in every run, and
      // names itself even when the window is being closed too.
      {"InterruptStart", kStartRun, kNowhere, 0, nullptr, RunEnd::Interrupted, 0.8, 4},
      {"InterruptOld", kOldRun, kNowhere, 0, nullptr, RunEnd::Interrupted, 0.2, 1},
      {"InterruptManual", kManualRun, kNowhere, 0, nullptr, RunEnd::Interrupted, 1.4, 7},
      {"InterruptAndClose", kStartRun, kNowhere, 3, nullptr, RunEnd::Interrupted, 0.6, 3},
      {"StopZoneBeforeInterrupt", kStartRun, {270, 110}, 0, nullptr, RunEnd::StopZone, 0.4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.endings.clear();
    host.cycles = 0;
    prepare(f);
    if (c.badEdit) f.edit[6] = c.badEdit;
    host.cursorAt = [&c](double) { return c.cursor; };
    host.closeAfter = c.closeAfter;
    host.interruptAfter = c.interruptAfter;
    CountingObserver heard;
    f.observer = &heard;
    if (c.why == RunEnd::Error) {
      EXPECT_THROW(press(f, c.run), nav::ClickError);
    } else {
      press(f, c.run);
    }
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_EQ(host.endings[0].why, c.why);
    EXPECT_NEAR(host.endings[0].t, c.t, 1e-9);
    if (c.why == RunEnd::Error)
      EXPECT_EQ(host.endings[0].message, "'abc' n'est pas une valeur en virgule flottante correcte");
    else
      EXPECT_EQ(host.endings[0].message, "");
    if (c.why != RunEnd::Error) {
      EXPECT_EQ(heard.ended, 1);
      EXPECT_NEAR(heard.endedAt, c.t, 1e-9);
      EXPECT_EQ(heard.cycles, host.cycles);
    }
    f.observer = nullptr;
  }
}

TEST_F(RunEnding, TimeLimitIsReportedAtItsEnd) {
  f.edit = {"0", "0", "0", "-0,1", "0", "0", "20000", "2000"};  // too heavy to take off
  f.decimalSeparator = ',';
  f.Button1Click();
  ASSERT_EQ(host.endings.size(), 1u);
  EXPECT_EQ(host.endings[0].why, RunEnd::TimeLimit);
  EXPECT_NEAR(host.endings[0].t, 10800, 1e-6);
}

}  // namespace
}  // namespace navsim
