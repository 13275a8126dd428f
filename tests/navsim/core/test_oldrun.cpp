// The old-regulation run: its autopilot case by case, then whole cycles on a
// simulated tick (late differential, ground contact, altitude legs, console
// line, faults) and a run that continues a start run.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/fpfault.h"
#include "common/textforms.h"
#include "fakehost.h"
#include "recordingcanvas.h"
#include "navsim/core/dynamics.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"
#include "navsim/core/oldregulation.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/run.h"
#include "navsim/core/stages.h"
#include "navsim/core/startrun.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::RecordingCanvas;
using testing::ScratchDir;

// ---- The autopilot, one call at a time ----

// Leg 1: waypoint 1 m north at 1000 m, both limits 36 km/h (10 m/s), code 2.
// The vehicle sits 1 m below and 1 m south of it at rest: both errors are 1 m,
// both integrals saturate at 1/3, so the vertical engines start from
// 10500 - 3400 = 7100 and the horizontal ones from 21000 - 6800 = 14200.
constexpr double kZ = 7100, kX = 14200;
const double kVmax = 36 / 3.6 / 12 * 3;        // vertical limit near the target
const double kVmaxx = 36 / 3.6 / 12;           // horizontal limit near the waypoint
const double kVmaxteta = 0.010471975511666667 / 12;  // yaw-rate limit on the heading

struct RegulationCase {
  const char* name;
  std::function<void(TForm1&)> set;
  double vertical;  // each of the four
  double motxag, motxad, motxrg, motxrd;
};

// A failing case shows its name and the commands it expects.
void PrintTo(const RegulationCase& c, std::ostream* os) {
  *os << c.name << " (expects vertical " << c.vertical << ", motxag " << c.motxag << ", motxad " << c.motxad
      << ", motxrg " << c.motxrg << ", motxrd " << c.motxrd << ")";
}

class OldRegulation : public ::testing::TestWithParam<RegulationCase> {};

TEST_P(OldRegulation, Commands) {
  const RegulationCase& c = GetParam();
  FakeHost host;
  TForm1 f;
  f.host = &host;
  double* row = f.voyage[1];
  row[kPlanNorth] = 1;
  row[kPlanAltitude] = 1000;
  row[kPlanHorizontalLimit] = 36;
  row[kPlanVerticalLimit] = 36;
  row[kPlanLegEnd] = 2;
  f.ivoy = 1;
  f.z = 999;
  f.mas = 5000;
  navsim::Run r;
  r.dt = 0.2;
  r.epszmax = 100;
  r.epsxmax = 100;
  r.epstetamax = 3.1415926535;
  c.set(f);
  nav::fpClear();
  legLimits(f, r);
  oldRegulation(f, r);
  EXPECT_NEAR(f.motzag, c.vertical, 1e-3);
  EXPECT_NEAR(f.motzad, c.vertical, 1e-3);
  EXPECT_NEAR(f.motzdg, c.vertical, 1e-3);
  EXPECT_NEAR(f.motzdd, c.vertical, 1e-3);
  EXPECT_NEAR(f.motxag, c.motxag, 1e-3);
  EXPECT_NEAR(f.motxad, c.motxad, 1e-3);
  EXPECT_NEAR(f.motxrg, c.motxrg, 1e-3);
  EXPECT_NEAR(f.motxrd, c.motxrd, 1e-3);
}

// dx for a heading error of 0.001 rad: -105 + 102000 x 0.76035 x 0.001.
constexpr double kDx = 27.4444057;

INSTANTIATE_TEST_SUITE_P(
    Cases, OldRegulation,
    ::testing::Values(
        RegulationCase{"AtRestNearTarget", [](TForm1&) {}, kZ, kX, kX, 0, 0},
        // Vertical corrections against the limit cut to a quarter (2.5 m/s).
        RegulationCase{"SinkingAtLimit", [](TForm1& f) { f.vz = -kVmax; }, kZ, kX, kX, 0, 0},
        RegulationCase{"SinkingPastQuarterLimit", [](TForm1& f) { f.vz = -3; }, kZ + 3000, kX, kX, 0, 0},
        RegulationCase{"SinkingAtOneAndHalfLimit", [](TForm1& f) { f.vz = -1.5 * kVmax; }, kZ + 3000, kX, kX, 0,
                       0},
        RegulationCase{"SinkingPastOneAndHalfLimit", [](TForm1& f) { f.vz = -4; }, 30000, kX, kX, 0, 0},
        RegulationCase{"ClimbingAtLimit", [](TForm1& f) { f.vz = kVmax; }, kZ, kX, kX, 0, 0},
        RegulationCase{"ClimbingPastLimit", [](TForm1& f) { f.vz = 3; }, kZ - 3000, kX, kX, 0, 0},
        RegulationCase{"ClimbingAtOneAndHalfLimit", [](TForm1& f) { f.vz = 1.5 * kVmax; }, kZ - 3000, kX, kX, 0,
                       0},
        RegulationCase{"ClimbingPastOneAndHalfLimit", [](TForm1& f) { f.vz = 4; }, 0, kX, kX, 0, 0},
        // 600 m below: 60 x 10 is not above 600, the plan's limit stays.
        RegulationCase{"FarBelowKeepsPlanLimit",
                       [](TForm1& f) {
                         f.z = 400;
                         f.vz = 3;
                       },
                       30000, kX, kX, 0, 0},
        RegulationCase{"JustWithin600mQuartersLimit",
                       [](TForm1& f) {
                         f.z = 400.001;
                         f.vz = 3;
                       },
                       27000, kX, kX, 0, 0},
        // Forward and reverse pairs around the limit cut to a twelfth and twice it.
        RegulationCase{"ForwardAtLimit", [](TForm1& f) { f.vx = kVmaxx; }, kZ, kX, kX, 0, 0},
        RegulationCase{"ForwardPastTwelfthLimit", [](TForm1& f) { f.vx = 1; }, kZ, kX - 3000, kX - 3000, 0, 0},
        RegulationCase{"ForwardAtTwiceLimit", [](TForm1& f) { f.vx = 2 * kVmaxx; }, kZ, kX - 3000, kX - 3000, 0,
                       0},
        RegulationCase{"ForwardPastTwiceLimit", [](TForm1& f) { f.vx = 1.7; }, kZ, 0, 0, 30000, 30000},
        RegulationCase{"Backward", [](TForm1& f) { f.vx = -0.5; }, kZ, kX, kX, kX, kX},
        RegulationCase{"FarFromWaypointKeepsPlanLimit",
                       [](TForm1& f) {
                         f.xabs = -599;
                         f.vx = 1;
                       },
                       kZ, 30000, 30000, 0, 0},
        // Yaw-rate steps (the limit is a twelfth on the heading), backward so
        // that the reverse pair runs.
        RegulationCase{"YawRatePastLimit",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.vrz = 0.001;
                       },
                       kZ, kX - 30, kX, kX, kX - 30},
        RegulationCase{"YawRatePastTwiceLimit",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.vrz = 2 * kVmaxteta * 1.01;
                       },
                       kZ, kX - 330, kX, kX, kX - 330},
        RegulationCase{"NegativeYawRatePastTwiceLimit",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.vrz = -2 * kVmaxteta * 1.01;
                       },
                       kZ, kX, kX - 330, kX - 330, kX},
        // Off the heading by 5.7 degrees: the full yaw-rate limit, dx at -50.
        RegulationCase{"OffHeadingFullLimitAndDifferential",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.vrz = 0.001;
                         f.rz = 6.283185307 - 0.1;
                       },
                       kZ, kX, kX - 50, kX - 50, kX},
        RegulationCase{"SmallNegativeDifferential",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.rz = 6.283185307 - 0.001;
                       },
                       kZ, kX, kX - kDx, kX - kDx, kX},
        RegulationCase{"SmallPositiveDifferential",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.rz = 0.001;
                       },
                       kZ, kX - kDx, kX, kX, kX - kDx},
        // Cuts.
        RegulationCase{"MassExactly3279Kept", [](TForm1& f) { f.mas = 3279; }, kZ, kX, kX, 0, 0},
        RegulationCase{"MassBelow3279Cut", [](TForm1& f) { f.mas = 3278.999; }, 0, 0, 0, 0, 0},
        RegulationCase{"AltitudeLegCutsHorizontals",
                       [](TForm1& f) {
                         f.vx = -0.5;
                         f.voyage[1][kPlanLegEnd] = 3;
                       },
                       kZ, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Whole cycles ----

struct OldRun : ::testing::Test {
  ScratchDir dir;
  RecordingCanvas canvas;
  FakeHost host{&canvas};
  TForm1 f;
  OldRun() {
    f.host = &host;
    f.ivoy = 1;
  }
};

// The differential is added after the bars and after the cuts: it reaches the
// dynamics and the next cycle's engine file, never the bars.
TEST_F(OldRun, LateDifferentialSurvivesTheCut) {
  bindRunFiles(f);
  f.mas = 3000;      // below 3279: every command is cut
  f.rz = 0.001;      // objective north: dx about +27.444
  host.closeAfter = 1;
  f.Button2Click();
  EXPECT_NEAR(f.motxad, kDx, 1e-3);
  for (double m : {f.motzag, f.motzad, f.motzdg, f.motzdd, f.motxag, f.motxrg, f.motxrd}) EXPECT_EQ(m, 0);
  for (const auto& rc : canvas.rectangles()) {
    if (rc.from.x == 920 && rc.from.y != 600) {
      EXPECT_EQ(rc.from.y, 800) << "a bar shows the differential";
    }
  }
  EXPECT_EQ(canvas.brushAt(400, 530, 450, 580), nav::clYellow);

  host.closeAfter = 2;  // one more run of one cycle writes what the last one left
  f.Button2Click();
  EXPECT_EQ(readFile("mot6.txt"), "     0.001\r\n");
  EXPECT_EQ(readFile("mot5.txt"), "     0.000\r\n");
}

// This cycle's vertical speed from the shared stages, with every engine cut.
double speedAfterStep(double z, double vz, double vx, double mas) {
  FakeHost h;
  TForm1 g;
  g.host = &h;
  g.z = z;
  g.vz = vz;
  g.vx = vx;
  g.mas = mas;
  Run r;
  r.dt = 0.2;
  r.sx = 4;
  r.sy = 10;
  r.sz = 10;
  atmosphere(g, r, false);
  integrateSpeeds(g, r, (vx * vx) / ((6500000 + z) * 9.81));
  return g.vz;
}

// An altitude from which this cycle's move lands exactly on 0.
double altitudeLandingOnZero(double vz, double vx, double mas) {
  double z = 1;
  for (int i = 0; i < 20; ++i) z = -(speedAfterStep(z, vz, vx, mas) * 0.2);
  return z;
}

TEST_F(OldRun, ContactAtExactlyZeroKeepsArrivalSpeedForTheWarning) {
  f.mas = 3000;
  f.vz = -3;
  f.vx = 5;
  f.vrz = 0.01;
  f.z = altitudeLandingOnZero(f.vz, f.vx, f.mas);
  const double arrival = speedAfterStep(f.z, f.vz, f.vx, f.mas);
  ASSERT_EQ(f.z + arrival * 0.2, 0.0);
  ASSERT_LT(3.6 * arrival, -10.0);
  host.closeAfter = 1;
  f.Button2Click();
  EXPECT_EQ(f.z, 0.0);
  EXPECT_EQ(f.vz, 0.0);
  EXPECT_EQ(f.vx, 0.0);
  EXPECT_EQ(f.vy, 0.0);
  EXPECT_EQ(f.vrz, 0.0);
  EXPECT_EQ(canvas.brushAt(1, 1, 1024, 400), nav::clRed);
  EXPECT_EQ(f.memoN(1).text(), "Hauteur(m) = 0");
}

TEST_F(OldRun, JustAboveZeroAfterTheMoveIsNoContact) {
  f.mas = 3000;
  f.vz = -3;
  f.vx = 5;
  f.z = altitudeLandingOnZero(f.vz, f.vx, f.mas) + 1e-6;
  host.closeAfter = 1;
  f.Button2Click();
  EXPECT_GT(f.z, 0.0);
  EXPECT_NE(f.vx, 0.0);
  EXPECT_LT(f.vz, -4.0);
}

// Resting on the ground (the engines cut by the mass) under an altitude leg
// with capture distance 4: the leg ends when the squared difference is below 4.
TEST_F(OldRun, AltitudeLegEndsOnSquaredDifference) {
  struct Case {
    double altitude;
    int ivoy;
  };
  const Case cases[] = {{1.5, 2}, {1.99, 2}, {-1.5, 2}, {2.0, 1}, {2.5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude);
    f.voyage[1][kPlanAltitude] = c.altitude;
    f.voyage[1][kPlanCapture] = 4;
    f.voyage[1][kPlanLegEnd] = 3;
    f.ivoy = 1;
    f.z = 0;
    f.vz = 0;
    f.mas = 3000;
    host.closeAfter = host.cycles + 1;
    f.Button2Click();
    EXPECT_EQ(f.z, 0.0);
    EXPECT_EQ(f.ivoy, c.ivoy);
    EXPECT_EQ(f.memoN(11).text(), "1");  // shown before the leg test
  }
}

TEST_F(OldRun, ConsolePositionLineBeforeTheMoves) {
  f.mas = 5000;
  f.xabs = 1234.5678;
  f.yabs = -12.25;
  f.z = 100;
  f.vx = 10;
  f.rz = 3.1416 / 2;
  host.closeAfter = 3;
  f.Button2Click();
  ASSERT_EQ(host.console.size(), 3u);  // one line per cycle, no atmosphere trace
  EXPECT_EQ(host.console[0], "xabs(m) =   1234.568yabs(m) =    -12.250z(m) =    100.000lacet(deg) =     90.000");
  EXPECT_NE(host.console[1].substr(20, 20), "yabs(m) =    -12.250");  // heading east
}

// At program start the leg index is 0 and the mass 0: the index is brought to
// row 1, and the first division by the mass ends the click.
TEST_F(OldRun, StateNoStartRunLeft) {
  TForm1 fresh;
  fresh.host = &host;
  try {
    fresh.Button2Click();
    FAIL() << "no error";
  } catch (const nav::ClickError& e) {
    EXPECT_STREQ(e.what(), nav::kInvalidOperation);
  }
  EXPECT_EQ(fresh.ivoy, 1);
  EXPECT_EQ(host.cycles, 0);
  EXPECT_TRUE(host.console.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // engine files unbound: nothing written
}

// A leg index carried past the plan by the next-leg zone is brought to row 20.
TEST_F(OldRun, LegIndexPastThePlanAndReadouts) {
  f.mas = 5000;
  f.ivoy = 25;
  host.closeAfter = 1;
  f.Button2Click();
  EXPECT_EQ(f.ivoy, 20);
  EXPECT_EQ(f.memoN(11).text(), "20");
  EXPECT_EQ(f.memoN(2).text().substr(0, 18), "Avancement x(m) = ");
  EXPECT_EQ(f.memoN(3).text().substr(0, 18), "Avancement y(m) = ");
  EXPECT_EQ(f.memoN(4).text(), "vitesse totale (km/h) = " + f.readout("", std::fabs(f.vz) * 3.6).text());
  EXPECT_EQ(f.memoN(8).text(), f.readout("", f.mas).text() + "kg");
  for (int m : {12, 13, 14, 15, 16, 17}) EXPECT_EQ(f.memoN(m).text(), "Memo" + std::to_string(m));
}

TEST_F(OldRun, StopZoneEndsTheRunAfterTheNextCycle) {
  f.mas = 5000;
  host.cursorAt = [](double) { return nav::TPoint{260, 110}; };
  f.Button2Click();
  EXPECT_EQ(host.cycles, 2);
  EXPECT_NEAR(f.t, 0.4, 1e-12);
}

// A start run, then an old-regulation run that continues its flight.
TEST_F(OldRun, ContinuesAStartRun) {
  f.decimalSeparator = ',';
  f.edit = {"100", "5000", "0", "36,5", "0", "0", "20000", "2000"};
  host.closeAfter = 5;
  f.Button1Click();
  ASSERT_EQ(host.cycles, 5);

  const double mas = f.mas, mascomb = f.mascomb, mascarb = f.mascarb, xabs = f.xabs, z = f.z;
  const double sum = f.motzag + f.motzad + f.motzdg + f.motzdd + f.motxag + f.motxad + f.motxrg + f.motxrd;
  const std::string mot1 = nav::formatFixed(f.motzag / 30000, 10, 3) + "\r\n";
  const int ivoy = f.ivoy;
  canvas.calls.clear();
  host.console.clear();
  host.now += 357;  // not on a whole second: the run does not wait for one
  const uint32_t start = host.now;
  double firstT = -1;
  host.onCycleEnd = [&] {
    if (firstT < 0) firstT = f.t;
  };
  host.closeAfter = 6;
  f.Button2Click();

  EXPECT_EQ(firstT, 0.2);
  EXPECT_EQ(host.now, start + 200);
  EXPECT_DOUBLE_EQ(f.mas, mas - 1.0 * ((sum / 120000) * (1.05 * 0.8) * 0.2));
  EXPECT_EQ(f.mascomb, mascomb);
  EXPECT_EQ(f.mascarb, mascarb);
  EXPECT_NEAR(f.xabs, xabs + 2, 0.5);
  EXPECT_NEAR(f.z, z, 5);
  EXPECT_EQ(f.ivoy, ivoy);
  EXPECT_EQ(readFile("mot1.txt"), mot1);  // through the start run's bindings
  ASSERT_EQ(host.console.size(), 1u);
  EXPECT_EQ(host.console[0].substr(0, 10), "xabs(m) = ");
  // Background: yellow horizon line over a blue lower half.
  const auto lines = canvas.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].from, (nav::TPoint{1, 550}));
  EXPECT_EQ(lines[0].to, (nav::TPoint{1440, 550}));
  EXPECT_EQ(lines[0].pen, nav::clYellow);
  const auto rects = canvas.rectangles();
  ASSERT_GE(rects.size(), 3u);
  EXPECT_EQ(rects[1].brush, nav::clBlue);
  EXPECT_EQ(rects[1].from.y, 550);
  // The stop mark of the first cycle is still outlined in yellow.
  EXPECT_EQ(rects[2].pen, nav::clYellow);
}

}  // namespace
}  // namespace navsim
