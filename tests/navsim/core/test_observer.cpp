// What the runs tell their observer: which run starts, once its set-up is
// done; every cycle; and the end, however the run ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/observer.h"
#include "navsim/core/run.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

// The calls as text: "start Start", "cycle 0.2", "end 0.6".
struct Recorder final : FlightObserver {
  std::vector<std::string> calls;
  void runStarted(const TForm1& f, RunKind kind) override {
    static const char* const names[] = {"Start", "Old", "Manual"};
    calls.push_back(std::string("start ") + names[static_cast<int>(kind)] + " t=" + std::to_string(f.t));
  }
  void cycle(const TForm1& f, const Run&) override { calls.push_back("cycle " + std::to_string(f.t)); }
  void runEnded(const TForm1& f, const Run&) override { calls.push_back("end " + std::to_string(f.t)); }
};

// A form watched by a recorder, in a folder of its own.
struct Watched {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  Recorder rec;
  Watched() {
    f.host = &host;
    f.observer = &rec;
    f.edit = {"0", "0", "0", "0", "0", "0", "3000", "500"};
  }
};

TEST(RunObserver, EachRunTellsItsKindThenItsCyclesThenItsEnd) {
  struct Case {
    void (TForm1::*button)();
    const char* kind;
  };
  for (const Case& c : {Case{&TForm1::Button1Click, "Start"}, Case{&TForm1::Button2Click, "Old"},
                        Case{&TForm1::Button3Click, "Manual"}}) {
    Watched w;
    w.f.mas = 7163;  // the older runs fly on from the state: a vehicle with its propellant
    w.host.closeAfter = 2;
    (w.f.*c.button)();
    EXPECT_EQ(w.rec.calls, (std::vector<std::string>{std::string("start ") + c.kind + " t=0.000000",
                                                      "cycle 0.200000", "cycle 0.400000", "end 0.400000"}))
        << c.kind;
  }
}

// A set-up that fails (an edit box that is not a number) starts no run: the
// observer hears nothing. A fault in a cycle ends the run: the observer hears
// the end.
TEST(RunObserver, AFailedSetUpIsNoRunAndAFaultEndsTheRun) {
  Watched w;
  TForm1& f = w.f;
  const std::vector<std::string>& calls = w.rec.calls;
  f.edit[kEditNorth - 1] = "x";
  EXPECT_THROW(f.Button1Click(), nav::ClickError);
  EXPECT_TRUE(calls.empty());

  // Vertical speed 20 km/h with a total speed of 0: the forward speed is the
  // square root of a negative number, in the set-up.
  f.edit = {"0", "0", "0", "0", "0", "20", "3000", "500"};
  EXPECT_THROW(f.Button1Click(), nav::ClickError);
  EXPECT_TRUE(calls.empty());

  // The manual copy flies on from the state it finds: a forward speed whose
  // drag overflows in the first cycle.
  nav::fpClear();
  f.mas = 7163;
  f.vx = 1e200;
  f.edit = {"0", "0", "0", "0", "0", "0", "3000", "500"};
  w.host.closeAfter = w.host.cycles + 5;
  EXPECT_THROW(f.Button3Click(), nav::ClickError);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "start Manual t=0.000000");
  EXPECT_EQ(calls[1].rfind("end ", 0), 0u);
}

}  // namespace
}  // namespace navsim
