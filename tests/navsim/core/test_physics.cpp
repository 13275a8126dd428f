// Atmosphere, dynamics and contact, one stage at a time.

#include <gtest/gtest.h>

#include <cmath>

#include "fakehost.h"
#include "navsim/core/dynamics.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/run.h"
#include "navsim/core/stages.h"
#include "navsim/core/startrun.h"

namespace navsim {
namespace {

using testing::FakeHost;

// Each test starts from a fresh host, form and run, with a 0.2 s step, sx 4, sy and sz 10, and
// nav::fpClear() called before the test body.
struct Stage : ::testing::Test {
  FakeHost host;
  TForm1 f;
  navsim::Run r;
  Stage() {
    f.host = &host;
    r.dt = 0.2;
    r.sx = 4;
    r.sy = 10;
    r.sz = 10;
    nav::fpClear();
  }
};

struct AtmosphereCase {
  double z, temp, p, rho;
};

TEST_F(Stage, AtmosphereAtReferenceAltitudes) {
  // The expected densities follow p / (287 × T). For example, 101300 / (287 × 293.16) = 1.20399.
  // The temperature stays at 246.517 K from 10000 m up.
  const AtmosphereCase cases[] = {
      {0, 293.16, 101300, 1.20399},          {5000, 269.839, 63312.5, 0.81753},
      {10000, 246.517, 25325, 0.357948},     {20000, 246.517, 10130, 0.143179},
      {30000, 246.517, 2531.82, 0.0357852},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    f.z = c.z;
    atmosphere(f, r, true);
    EXPECT_NEAR(r.temp, c.temp, 0.001);
    EXPECT_NEAR(r.p, c.p, 0.01);
    // The density tolerance is relative: one part in 100000 of the expected value.
    EXPECT_NEAR(r.rho, c.rho, c.rho * 1e-5);
    // The older runs have no air from 20000 m up.
    atmosphere(f, r, false);
    EXPECT_EQ(r.p == 0, c.z >= 20000);
  }
  // The console ends on the 30000 m line, printed to three decimals, with both dynamic-pressure
  // columns at zero.
  EXPECT_EQ(host.console.back(), "2531.817  246.517    0.000    0.000");
}

TEST_F(Stage, TraceLineShowsDynamicPressures) {
  f.z = 0;
  f.vx = 10;
  f.vz = -20;
  atmosphere(f, r, true);
  // 10 * 10 * rho / 2 and 20 * 20 * rho / 2 at ground density.
  EXPECT_EQ(host.console.back(), "101300.000  293.160   60.199  240.798");
}

struct ContactCase {
  const char* name;
  double xabs, z, vzanc;
  double expectZ, expectVz;
};

TEST_F(Stage, ContactWithGroundAndWater) {
  const double mas = 5000;
  // Afloat case: at z = -1 the upward 98100 N is set against the weight of 49050 N. The net 9.81
  // m/s² over 0.2 s gives vz 1.962 and moves z to -0.6076.
  const ContactCase cases[] = {
      // Strictly inside the landing area: put back on the ground.
      {"landing area", 9999.999, -0.5, -3, 0, 0},
      // At exactly 10000 m the vehicle floats: weight against 98100 N per metre.
      {"afloat at the edge", 10000, -1, 0, -1 + (98100 - 9.81 * mas) / mas * 0.2 * 0.2,
       (98100 - 9.81 * mas) / mas * 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own form and run, so the two cases share no state.
    TForm1 f;
    navsim::Run r;
    r.dt = 0.2;
    r.sx = 4;
    r.sy = 10;
    r.sz = 10;
    f.host = &host;
    f.mas = mas;
    f.xabs = c.xabs;
    f.z = c.z;
    f.vx = 0.001;  // moves the vehicle by 0.0002 m, not across the edge
    f.vrz = 0.1;
    r.vzanc = c.vzanc;
    r.rho = 1.2;
    dynamics(f, r);
    EXPECT_NEAR(f.z, c.expectZ, 1e-9);
    EXPECT_NEAR(f.vz, c.expectVz, 1e-9);
    // Both contacts clear the horizontal speeds and the yaw rate.
    EXPECT_EQ(f.vx, 0);
    EXPECT_EQ(f.vy, 0);
    EXPECT_EQ(f.vrz, 0);
  }
}

TEST_F(Stage, AfloatForceIgnoresEngines) {
  f.mas = 5000;
  f.xabs = 20000;
  f.z = -1;
  // 30000 on each of the four vertical engines still leaves vz at the afloat value.
  f.motzag = f.motzad = f.motzdg = f.motzdd = 30000;
  r.vzanc = 0;
  dynamics(f, r);
  EXPECT_DOUBLE_EQ(f.vz, (98100 - 9.81 * 5000) / 5000 * 0.2);
}

TEST_F(Stage, NoContactAtZeroAltitude) {
  f.mas = 5000;
  f.xabs = 20000;
  // z exactly 0 is not contact: speeds stay, and the vehicle sinks below 0 this cycle.
  f.z = 0;
  f.vx = 10;
  dynamics(f, r);
  EXPECT_GT(f.vx, 9);  // not cleared
  EXPECT_LT(f.z, 0);   // falls below, contact comes next cycle
}

TEST_F(Stage, ImmersionClosesLogAndGoesOn) {
  testing::ScratchDir dir;
  f.trajectoire.assign("trajectoire.txt");
  f.trajectoire.rewrite();
  f.trajectoire.write("kept\r\n");
  f.mas = 5000;
  f.xabs = 20000;
  // At z = -3 outside the landing area, the buffered log line is flushed and the file is closed.
  f.z = -3;
  dynamics(f, r);
  EXPECT_FALSE(f.trajectoire.isOpen());
  EXPECT_EQ(testing::readFile("trajectoire.txt"), "kept\r\n");
}

TEST_F(Stage, PositionLimitResetsToZero) {
  f.mas = 5000;
  f.z = 100;
  // Half a metre past 36000000 m on either axis resets both coordinates to 0.
  f.xabs = 36000000.5;
  f.yabs = -36000000.5;
  dynamics(f, r);
  EXPECT_EQ(f.xabs, 0);
  EXPECT_EQ(f.yabs, 0);
}

TEST_F(Stage, YawTurnsSpeedAndSetsHeadingCorrection) {
  f.mas = 5000;
  f.z = 1000;
  f.vx = 100;
  f.vrz = 0.1;
  dynamics(f, r);
  EXPECT_GT(f.vy, 0);
  EXPECT_EQ(r.corvit, -0.09890199094351852);
}

TEST_F(Stage, NoWeightAtOrbitalSpeed) {
  f.mas = 5000;
  f.z = 0;
  // At this speed v² / 6500000 equals 9.81, so r.gz reduces to the change of vz over the 0.2 s
  // step.
  f.vx = std::sqrt(6500000 * 9.81);
  r.vzanc = 0;
  r.rho = 0;
  dynamics(f, r);
  EXPECT_DOUBLE_EQ(r.vargas, 1);
  EXPECT_DOUBLE_EQ(r.gz, (f.vz - 0) / 0.2);
}

// A drag term that would reverse its speed within one cycle stops it instead.
TEST_F(Stage, HeavyVehicleFallingIntoWaterSinksSlowly) {
  f.mas = 21663;
  f.xabs = 50000;
  f.z = 100;
  f.vz = -99;
  r.vzanc = -99;
  r.rho = 1.2;
  // highest only records vz once the vehicle is below the surface; 300 cycles is 60 s.
  double highest = -1e9;
  for (int i = 0; i < 300; ++i) {
    dynamics(f, r);
    if (f.z < 0) highest = std::max<double>(highest, f.vz);
  }
  EXPECT_LE(highest, 0.0);  // never thrown upwards
  EXPECT_NEAR(f.vz, -1.27, 0.02);
}

TEST_F(Stage, AirbrakeStopsADiveInsteadOfReversingIt) {
  f.mas = 3700;
  f.xabs = 50000;
  f.z = 2000;
  f.vz = -200;
  r.vzanc = -200;
  r.sz = 100;
  atmosphere(f, r, false);
  dynamics(f, r);
  EXPECT_LE(f.vz, 0.0);
  EXPECT_GT(f.vz, -10.0);
}

TEST(DragWithin, BelowThresholdUnchangedAboveStopsSpeed) {
  EXPECT_EQ(dragWithin(123.456, 10, 1000, 0.2), 123.456);
  EXPECT_EQ(dragWithin(-123.456, -10, 1000, 0.2), -123.456);
  // 1e6 exceeds 10 × 1000 / 0.2 = 50000, the most drag that stops speed 10 at mass 1000 in 0.2 s,
  // so the result is capped there. The sign follows the speed, as the next line shows.
  EXPECT_EQ(dragWithin(1e6, 10, 1000, 0.2), 10 * 1000 / 0.2);
  EXPECT_EQ(dragWithin(-1e6, -10, 1000, 0.2), -10 * 1000 / 0.2);
  EXPECT_EQ(dragWithin(0, 0, 1000, 0.2), 0);
}

}  // namespace
}  // namespace navsim
