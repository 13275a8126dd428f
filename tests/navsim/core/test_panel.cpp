// The instrument panel, the readouts and the leg navigation of the start run.

#include <gtest/gtest.h>

#include "common/textforms.h"
#include "fakehost.h"
#include "navsim/core/guidance.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/run.h"
#include "navsim/core/stages.h"
#include "navsim/core/startrun.h"
#include "recordingcanvas.h"

namespace navsim {
namespace {

using nav::clBlue;
using nav::clGreen;
using nav::clOrange;
using nav::clRed;
using testing::RecordingCanvas;

// Fixture: a form drawing on a recording canvas, leg 1 active, ',' as decimal separator, a 0.2 s
// step, and the floating-point fault state cleared before each test.
struct Panel : ::testing::Test {
  RecordingCanvas canvas;
  testing::FakeHost host{&canvas};
  TForm1 f;
  navsim::Run r;
  Panel() {
    f.host = &host;
    f.ivoy = 1;
    f.decimalSeparator = ',';
    r.dt = 0.2;
    nav::fpClear();
  }
  struct R {
    int32_t x1, y1, x2, y2;
    nav::TColor brush;
    bool operator==(const R&) const = default;
  };
  // Rectangles kept in drawing order, cut down to corners and brush, so a whole panel is compared
  // with a single ==.
  std::vector<R> rects() const {
    std::vector<R> out;
    for (const auto& s : canvas.rectangles()) out.push_back({s.from.x, s.from.y, s.to.x, s.to.y, s.brush});
    return out;
  }
};

// Bars stand on y = 800 and are 200 px tall at 30000, so 15000 reaches 700 and 3000 reaches 780.
// The two horizontal columns at 750 and 920 take the passed colour, and commands below 1500 get a
// second bar at ten times the height: 1000 gives 793, then 733.
TEST_F(Panel, EngineBarsForKnownCommands) {
  f.motzag = 30000;
  f.motzdg = 15000;
  f.motzad = 0;
  f.motzdd = 7500;
  f.motxrg = 3000;
  f.motxrd = 3000;
  f.motxag = 1000;
  f.motxad = 1002;
  drawEngineBars(f, clOrange, false);
  const std::vector<R> expected = {
      {70, 600, 170, 800, clRed},      {240, 700, 340, 800, clRed},     {410, 800, 510, 800, clRed},
      {580, 750, 680, 800, clRed},     {1090, 780, 1190, 800, clRed},   {1260, 780, 1360, 800, clRed},
      {750, 793, 850, 800, clOrange},  {920, 793, 1020, 800, clOrange},  // pair differs by 2: orange
      {750, 733, 850, 800, clOrange},  {920, 733, 1020, 800, clOrange},  // magnified below 1500
  };
  EXPECT_EQ(rects(), expected);
}

// A pair 1 apart (1000 and 1001) stays red with no magnified bars, so 8 rectangles. With 1600 and
// 1000, only the 1000 side is under 1500, so one magnified bar is added in the right column.
TEST_F(Panel, PairWithinOneNewtonIsRedAndNotMagnified) {
  f.motxag = 1000;
  f.motxad = 1001;
  drawEngineBars(f, clOrange, false);
  auto all = rects();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[6].brush, clRed);
  EXPECT_EQ(all[7].brush, clRed);
  canvas.calls.clear();
  f.motxag = 1600;
  f.motxad = 1000;
  drawEngineBars(f, clOrange, false);
  all = rects();
  ASSERT_EQ(all.size(), 9u);  // only the right magnified bar
  EXPECT_EQ(all[8], (R{920, 733, 1020, 800, clOrange}));
}

// The heading is folded back by one turn of 6.283185307. The compass edge moves about 48 px per
// radian from 1200 and jumps from 1350 to 1050 at 3.1415926535, so that value and the one just
// below it land at opposite ends.
TEST_F(Panel, CompassKeepsHeadingWithinOneTurn) {
  struct Case {
    double rz, reduced;
    int32_t edge;
  } cases[] = {
      {7.0, 7.0 - 6.283185307, 1200 + 34},
      {-0.5, -0.5 + 6.283185307, 1176},
      {3.1415926535, 3.1415926535, 1050},
      {3.1415926534, 3.1415926534, 1350},
      {0, 0, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rz);
    canvas.calls.clear();
    f.rz = c.rz;
    drawCompass(f, r);
    EXPECT_DOUBLE_EQ(f.rz, c.reduced);
    EXPECT_EQ(rects().back().x2, c.edge);
  }
}

// At rest the third draw call is the blue lower half of the horizon box, 720 to 1020 across and
// 250 to 400 down.
TEST_F(Panel, HorizonAtRestIsLowerHalf) {
  drawAttitude(f, r);
  ASSERT_EQ(canvas.calls[2].kind, testing::DrawCall::Polygon);
  std::vector<nav::TPoint> expected = {{720, 400}, {720, 250}, {1020, 250}, {1020, 400}};
  EXPECT_EQ(canvas.calls[2].points, expected);
  EXPECT_EQ(canvas.calls[2].pen, clBlue);
}

// Only the -3 case at 0.2 m draws anything. Sinking at -2, or being at 0.3 m, leaves the canvas
// untouched.
TEST_F(Panel, DescentWarningThresholds) {
  struct Case {
    double vzanc, z;
    bool red;
  } cases[] = {{-3, 0.2, true}, {-2, 0.2, false}, {-3, 0.3, false}};
  for (const auto& c : cases) {
    canvas.calls.clear();
    r.vzanc = c.vzanc;
    f.z = c.z;
    descentWarning(f, r);
    EXPECT_EQ(!canvas.calls.empty(), c.red);
  }
}

// Both zones read r.ttop: a hit at t sets it to t + 5 (0.2 gives 5.2), and either zone acts only
// at a later time. The reference hit at 5.4 copies xabs and moves the lockout to 10.4.
TEST_F(Panel, NextLegAndReferenceShareTheirLockout) {
  r.pt = {415, 115};
  f.t = 0.2;
  nextLegZone(f, r);
  EXPECT_EQ(f.ivoy, 2);
  EXPECT_DOUBLE_EQ(r.ttop, 5.2);
  f.t = 5.2;
  nextLegZone(f, r);
  EXPECT_EQ(f.ivoy, 2);  // not yet: strictly after the lockout
  r.pt = {615, 115};
  f.t = 5.0;
  f.xabs = 123;
  referenceZone(f, r);
  EXPECT_EQ(r.xabsref, 0);  // the reference waits for the same lockout
  f.t = 5.4;
  referenceZone(f, r);
  EXPECT_EQ(r.xabsref, 123);
  EXPECT_DOUBLE_EQ(r.ttop, 10.4);
  // At row 20 the zone leaves the leg where it is.
  f.ivoy = 20;
  r.ttop = 0;
  r.pt = {415, 115};
  nextLegZone(f, r);
  EXPECT_EQ(f.ivoy, 20);
}

// The objective is the bearing of the waypoint from north plus corvit, with negatives wrapped up
// by one turn. East 100 gives a quarter turn, and west gives a turn minus that. Memo 6 shows it in
// degrees.
TEST_F(Panel, ObjectiveHeadingCases) {
  struct Case {
    double dn, de, corvit;
    double rzobj;
  } cases[] = {
      {0, 100, 0, 1.57079632675},
      {-100, 0, 0, 6.283185307 - 3.1415926535},
      {0.5, 0.5, 0.09890199094351852, 0.09890199094351852},
      {0.5, 0.5, -0.09890199094351852, 6.283185307 - 0.09890199094351852},
      {0.5, -100, 0, 6.283185307 - 1.57079632675},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dn << " " << c.de);
    f.voyage[1][kPlanNorth] = c.dn;
    f.voyage[1][kPlanEast] = c.de;
    r.corvit = c.corvit;
    objectiveHeading(f, r);
    EXPECT_DOUBLE_EQ(r.rzobj, c.rzobj);
  }
  f.voyage[1][kPlanNorth] = 0;
  f.voyage[1][kPlanEast] = 100;
  r.corvit = 0;
  objectiveHeading(f, r);
  EXPECT_EQ(f.memo[6].text(), "objectif(degre)(°) = " + nav::realToText(1.57079632675 * 180 / 3.1415926535, ','));
  EXPECT_EQ(f.memo[6].text(), "objectif(degre)(°) = 90");
}

// The bearing text is always one line. At (100, 1.1e-08) two tests both write, and the last one
// leaves "0 degres". At (3000, 4000) the distance reads 5 km, and 125.5 s reads as 2 min 5,5 sec.
TEST_F(Panel, ReferenceBearingAndTime) {
  struct Case {
    double n, d;
    const char* text;
  } cases[] = {
      {0, 100, "90 degres"}, {0, -100, "270 degres"}, {0, 0, "180 degres"}, {100, 0, "0 degres"},
      {100, 1.1e-08, "0 degres"},  // both tests act; the last one wins
      {100, 1.3e-08, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.d);
    f.xabs = c.n;
    f.yabs = c.d;
    referenceReadouts(f, r);
    ASSERT_EQ(f.memo[14].lines().size(), 1u);
    if (c.text) {
      EXPECT_EQ(f.memo[14].text(), c.text);
    }
  }
  f.xabs = 3000;
  f.yabs = 4000;
  f.t = 125.5;
  referenceReadouts(f, r);
  EXPECT_EQ(f.memo[13].text(), "5 km");
  EXPECT_EQ(f.memo[15].text(), "2min 5,5sec ");
}

struct LegCase {
  const char* name;
  double code1, code2;
  int ivoy;
};

// Both rows have capture 10. Whether one call also ends row 2 depends on the order in which the
// code tests run: 2 then 3 ends both (ivoy 3), while code 6 ends nothing.
TEST_F(Panel, LegTestsInFixedOrder) {
  const LegCase cases[] = {
      {"2 then 3: both end", 2, 3, 3},
      {"3 then 2: one", 3, 2, 2},
      {"5 then 4: one", 5, 4, 2},
      {"4 then 2", 4, 2, 3},
      {"6 never", 6, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 g;
    g.ivoy = 1;
    for (int row = 1; row <= 2; ++row) {
      g.voyage[row][kPlanCapture] = 10;  // capture distance
      g.voyage[row][kPlanHorizontalLimit] = 100;
    }
    g.voyage[1][kPlanLegEnd] = c.code1;
    g.voyage[2][kPlanLegEnd] = c.code2;
    navsim::Run q;
    q.vmaxx = 10;
    q.rzobj = 0;
    legNavigation(g, q, false);
    EXPECT_EQ(g.ivoy, c.ivoy);
  }
  // A capture distance of 0 never ends a code-1 leg.
  TForm1 g;
  // With its capture left at 0, a code-1 leg stays at row 1.
  g.ivoy = 1;
  g.voyage[1][kPlanLegEnd] = 1;
  legNavigation(g, r, false);
  EXPECT_EQ(g.ivoy, 1);
}

// A code-4 leg ends when the heading is within about 0.03 rad of its objective, measured across
// north as well: 0.01 against 6.27 is about 0.023, so it ends, while 0.02 against 6.27 does not.
TEST_F(Panel, HeadingLegEndsOnEitherSideOfNorth) {
  struct Case {
    double rz, rzobj;
    bool ends;
  } cases[] = {{0.01, 6.27, true}, {0.02, 6.27, false}, {6.27, 0.01, true}, {1.0, 1.03, true}, {1.0, 1.04, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rz << " " << c.rzobj);
    TForm1 g;
    g.ivoy = 1;
    g.voyage[1][kPlanLegEnd] = 4;
    g.rz = c.rz;
    r.rzobj = c.rzobj;
    legNavigation(g, r, false);
    EXPECT_EQ(g.ivoy, c.ends ? 2 : 1);
  }
}

}  // namespace
}  // namespace navsim
