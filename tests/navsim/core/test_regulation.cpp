// The start run's regulation, group by group.

#include <gtest/gtest.h>

#include "fakehost.h"
#include "navsim/core/guidance.h"
#include "navsim/core/regulation.h"

namespace navsim {
namespace {

struct Reg : ::testing::Test {
  testing::FakeHost host;
  TForm1 f;
  navsim::Run r;
  double row[9] = {};
  Reg() {
    f.host = &host;
    f.ivoy = 1;
    f.mascomb = f.mascarb = 100;
    r.dt = 0.2;
    r.epszmax = r.epsxmax = 100;
    r.epstetamax = 3.1415926535;
    r.witsel1 = r.witsel3 = 108.864;
    r.vmaxteta = 0.010471975511666667;
    nav::fpClear();
  }
};

struct AltitudeCase {
  double vmax, vz, target, z, zreg0;
  double zreg;
};

TEST_F(Reg, AltitudeLoopModes) {
  const AltitudeCase cases[] = {
      {0, 0, 0, 0, 500, 500},       // incremental, nothing to do
      {0, 6, 20, 0, 500, 470},      // climbing fast: -30 replaces the small steps
      {0, -6, 20, 0, 500, 530},     // falling fast: +30
      {0, 1, 20, 0, 500, 500},      // -1 and +1
      {0, -1, -20, 0, 500, 500},    // +1 and -1
      {50 / 3.6, 0, 20, 0, 0, 48},  // integral: 2.4 x 20
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.vmax << " " << c.vz << " " << c.target);
    r.vmax = c.vmax;
    r.zreg = c.zreg0;
    r.zint = 0;
    f.vz = c.vz;
    f.z = c.z;
    row[kPlanAltitude] = c.target;
    altitudeLoop(f, r, row);
    EXPECT_DOUBLE_EQ(r.zreg, c.zreg);
  }
}

TEST_F(Reg, AltitudeIntegralNeverNegativeAndRunsBackWhenTooFast) {
  r.vmax = 20;
  r.zint = 10;
  row[kPlanAltitude] = -1000;
  altitudeLoop(f, r, row);
  EXPECT_EQ(r.zint, 0);  // clamped at 0, not -30000
  r.zint = 1000;
  row[kPlanAltitude] = 50;
  f.vz = 25;  // faster than the limit toward the target
  altitudeLoop(f, r, row);
  EXPECT_DOUBLE_EQ(r.zint, 1000 + 2.4 * 50 - 4.8 * 50);
  // 40 km/h is incremental, 50 km/h integral.
  r.vmax = 40 / 3.6;
  altitudeLoop(f, r, row);
  EXPECT_EQ(r.zint, 0);
}

TEST_F(Reg, DistanceLoopIncrementalStepsAddUp) {
  struct Case {
    double vx, xreg;
  } cases[] = {{6, -30}, {-6, 32}, {0, 1}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vx);
    r.vmaxx = 0;
    r.xreg = 0;
    f.vx = c.vx;
    row[kPlanNorth] = 20;
    distanceLoop(f, r, row);
    EXPECT_DOUBLE_EQ(r.xreg, c.xreg);
  }
  r.vmaxx = 20;
  r.xint = -29990;
  f.vx = 30;
  row[kPlanNorth] = 1;
  f.xabs = 0;
  distanceLoop(f, r, row);
  EXPECT_DOUBLE_EQ(r.xint, -29990 + 2.4 - 4.8);
  for (int i = 0; i < 10000; ++i) distanceLoop(f, r, row);
  // Clamped to -30000, then run back once more without a new clamp.
  EXPECT_DOUBLE_EQ(r.xint, -30000 - 4.8);
}

TEST_F(Reg, HeadingLoopDifferential) {
  r.epsteta = 0;
  r.rzobj = 0.001;
  headingLoop(f, r);
  EXPECT_NEAR(r.tint, 0.00076035, 1e-8);
  EXPECT_NEAR(r.dx, -27.444, 1e-3);
  EXPECT_DOUBLE_EQ(r.vmaxteta, 0.010471975511666667 / 12);
  r.tint = 0;
  r.rzobj = 0.1;
  r.vmaxteta = 0.010471975511666667;
  headingLoop(f, r);
  EXPECT_DOUBLE_EQ(r.tint, 3.1415926535 / 300);
  EXPECT_EQ(r.dx, -50);
  // One turn of correction toward the short way round.
  f.rz = 6.2;
  r.rzobj = 0.1;
  headingLoop(f, r);
  EXPECT_NEAR(r.epsteta, 0.1 - 6.2 + 6.283185307, 1e-12);
}

struct CommandCase {
  const char* name;
  double code, rzobj, t, xreg, vrz, mascomb, z;
  double motzag, motxag, motxad;
};

TEST_F(Reg, CommandsLimitsAndCutOffs) {
  const CommandCase cases[] = {
      // Dither: +100 in the first half of every second, -100 from Frac(t) = 0.5.
      {"dither plus", 0, 0, 0.2, 0, 0, 100, 0, 100, 0, 0},
      {"dither at half", 0, 0, 0.5, 0, 0, 100, 0, 0, 0, 0},
      // Dead-band law: 0.1 rad (5.73 degrees) gives -5 on motxag's side.
      {"dead band", 0, 0.1, 0.2, 1000, 0, 100, 0, 100, 1005, 1000},
      // Code 4: the full differential, -50 on motxag's side.
      {"code 4", 4, 0.1, 0.2, 1000, 0, 100, 0, 100, 1050, 1000},
      // Yaw rate over its limit: motxag held 30 below its demand.
      {"yaw limit", 4, 0.1, 0.2, 1000, 0.02, 100, 0, 100, 970, 1000},
      // Forward demand capped at 28000.
      {"forward cap", 0, 0, 0.2, 29000, 0, 100, 0, 100, 28000, 28000},
      // Exactly 0 oxidiser runs; below 0 everything stops.
      {"oxidiser 0", 0, 0, 0.2, 1000, 0, 0, 0, 100, 1000, 1000},
      {"oxidiser gone", 0, 0, 0.2, 1000, 0, -0.001, 0, 0, 0, 0},
      {"z -0.0001", 0, 0, 0.2, 1000, 0, 100, -0.0001, 100, 1000, 1000},
      {"z -0.00011", 0, 0, 0.2, 1000, 0, 100, -0.00011, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 g;
    g.host = &host;
    g.ivoy = 1;
    g.voyage[1][kPlanLegEnd] = c.code;
    g.voyage[1][kPlanAltitude] = c.z;  // no altitude error
    g.z = c.z;
    g.t = c.t;
    g.mascomb = c.mascomb;
    g.mascarb = 100;
    g.vrz = c.vrz;
    navsim::Run q = r;
    q.rzobj = c.rzobj;
    q.xint = c.xreg;
    q.vmaxx = 20;  // integral distance mode: xreg follows xint
    q.epsxmax = 100;  // the waypoint is where the vehicle is: no distance error
    q.vmax = 0;
    regulate(g, q);
    EXPECT_DOUBLE_EQ(g.motzag, c.motzag);
    EXPECT_DOUBLE_EQ(g.motxag, c.motxag);
    EXPECT_DOUBLE_EQ(g.motxad, c.motxad);
  }
}

TEST_F(Reg, DemandsKeepTheirValueWhenTheCommandChangesSign) {
  r.vmaxx = 20;
  r.xint = 5000;
  regulate(f, r);
  EXPECT_EQ(f.motxag, 5000);
  r.xint = -31000;
  regulate(f, r);
  EXPECT_EQ(f.motxag, 5000);  // forward demand kept
  EXPECT_EQ(f.motxrg, 30000);  // reverse 31000 limited
  EXPECT_EQ(f.motxrd, 30000);
}

}  // namespace
}  // namespace navsim
