// The manual-copy run on a simulated tick: control squares, bars, propellant
// cut, compass, bearing home, faults, files, and continuing a start run.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "common/canvas.h"
#include "common/fpfault.h"
#include "fakehost.h"
#include "recordingcanvas.h"
#include "navsim/core/guidance.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::DrawCall;
using testing::readFile;
using testing::RecordingCanvas;
using testing::ScratchDir;
using testing::writeFile;

using Commands = std::array<double, 8>;  // motzag motzad motzdg motzdd motxag motxad motxrg motxrd

Commands commands(const TForm1& f) {
  return {f.motzag, f.motzad, f.motzdg, f.motzdd, f.motxag, f.motxad, f.motxrg, f.motxrd};
}

void setCommands(TForm1& f, const Commands& c) {
  f.motzag = c[0], f.motzad = c[1], f.motzdg = c[2], f.motzdd = c[3];
  f.motxag = c[4], f.motxad = c[5], f.motxrg = c[6], f.motxrd = c[7];
}

struct ManualRun : ::testing::Test {
  ScratchDir dir;
  RecordingCanvas canvas;
  FakeHost host{&canvas};
  TForm1 f;
  ManualRun() {
    f.host = &host;
    f.edit[6] = "1000";
    f.edit[7] = "100";
    f.mas = 10000;
    f.z = 1000;
    host.onCycleEnd = [this] { ++canvas.cycle; };
  }
  // Runs `n` cycles of the manual copy with the cursor resting at `pt`.
  void run(long n, nav::TPoint pt = {}) {
    host.cursorAt = [pt](double) { return pt; };
    host.closeAfter = host.cycles + n;
    f.Button3Click();
  }
  // The last rectangle drawn with these three coordinates.
  const DrawCall* lastRect(int32_t x1, int32_t y1, int32_t y2) const {
    for (auto it = canvas.calls.rbegin(); it != canvas.calls.rend(); ++it)
      if (it->kind == DrawCall::Rectangle && it->from.x == x1 && it->from.y == y1 && it->to.y == y2) return &*it;
    return nullptr;
  }
};

// ---- Control squares ----

constexpr Commands kBase = {15000, 15000, 15000, 15000, 10000, 10100, 10000, 10000};

struct SquareCase {
  int row;
  int32_t x1, y1, x2, y2;
  Commands after;  // from kBase, with the cursor inside for one cycle
};

const SquareCase kSquares[] = {
    {1, 300, 530, 350, 580, {15075, 15075, 15075, 15075, 10000, 10100, 10000, 10000}},
    {2, 860, 560, 910, 610, {15000, 15000, 15000, 15000, 10300, 10400, 10000, 10000}},
    {3, 1200, 560, 1250, 610, {15000, 15000, 15000, 15000, 10000, 10100, 10300, 10300}},
    {4, 400, 530, 450, 580, {14925, 14925, 14925, 14925, 10000, 10100, 10000, 10000}},
    {5, 860, 650, 910, 700, {15000, 15000, 15000, 15000, 9700, 9800, 10000, 10000}},
    {6, 1200, 650, 1250, 700, {15000, 15000, 15000, 15000, 10000, 10100, 9700, 9700}},
    {7, 350, 530, 400, 580, {14985, 14985, 14985, 14985, 10000, 10100, 10000, 10000}},
    {8, 760, 810, 790, 840, {15000, 15000, 15000, 15000, 10006, 10100, 10000, 10000}},
    {11, 810, 810, 840, 840, {15000, 15000, 15000, 15000, 10000, 10106, 10000, 10000}},
    {14, 790, 810, 810, 840, {15000, 15000, 15000, 15000, 10100, 10100, 10000, 10000}},
};

// Each active square acts just inside each of its four edges and not on them
// (edges shared with a neighbour are in neither square).
TEST_F(ManualRun, ControlSquaresActStrictlyInsideTheirEdges) {
  for (const SquareCase& s : kSquares) {
    const int32_t cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2;
    const struct {
      nav::TPoint pt;
      bool inside;
    } points[] = {{{cx, cy}, true},          {{s.x1 + 1, cy}, true}, {{s.x2 - 1, cy}, true},
                  {{cx, s.y1 + 1}, true},    {{cx, s.y2 - 1}, true}, {{s.x1, cy}, false},
                  {{s.x2, cy}, false},       {{cx, s.y1}, false},    {{cx, s.y2}, false}};
    for (const auto& p : points) {
      SCOPED_TRACE(::testing::Message() << "row " << s.row << " at (" << p.pt.x << ", " << p.pt.y << ")");
      TForm1 g;
      g.host = &host;
      g.edit = f.edit;
      g.mas = 10000;
      g.z = 1000;
      setCommands(g, kBase);
      host.cursorAt = [pt = p.pt](double) { return pt; };
      host.closeAfter = host.cycles + 1;
      g.Button3Click();
      EXPECT_EQ(commands(g), p.inside ? s.after : kBase);
    }
  }
}

TEST_F(ManualRun, SharedEdgeOfTheVerticalSquaresChangesNothing) {
  setCommands(f, kBase);
  run(1, {350, 555});
  EXPECT_EQ(commands(f), kBase);
  run(3, {351, 555});
  EXPECT_EQ(f.motzag, 15000 - 3 * 15);
  EXPECT_EQ(f.motzdd, 15000 - 3 * 15);
}

TEST_F(ManualRun, InactiveSquaresUnderTheBarsChangeNothing) {
  setCommands(f, kBase);
  for (nav::TPoint pt : {nav::TPoint{95, 825}, {145, 825}, {945, 825}, {995, 825}, {1335, 825}}) run(1, pt);
  EXPECT_EQ(commands(f), kBase);
}

// The fine steps raise one forward engine, and the other rows hold it within
// 300 N of its pair.
TEST_F(ManualRun, ForwardPairHeldWithin300) {
  setCommands(f, {15000, 15000, 15000, 15000, 10000, 10000, 0, 0});
  run(100, {775, 825});
  EXPECT_EQ(f.motxag, 10300);
  EXPECT_EQ(f.motxad, 10000);

  setCommands(f, {15000, 15000, 15000, 15000, 10000, 10000, 0, 0});
  run(100, {825, 825});
  EXPECT_EQ(f.motxag, 10000);
  EXPECT_EQ(f.motxad, 10300);
}

TEST_F(ManualRun, HoldActsEveryCycleAndMatchingSquareEqualisesThePair) {
  setCommands(f, {0, 0, 0, 0, 0, 30000, 0, 0});
  run(1);  // no cursor: motxad brought down to motxag + 300
  EXPECT_EQ(f.motxag, 0);
  EXPECT_EQ(f.motxad, 300);
  run(1, {800, 825});
  EXPECT_EQ(f.motxag, 300);
  EXPECT_EQ(f.motxad, 300);
}

TEST_F(ManualRun, LimitsKeepCommandsWithinFullThrustAndZero) {
  setCommands(f, {29950, 30000, 40, 0, 30000, 30000, 200, 30000});
  run(1, {325, 555});  // verticals + 75
  EXPECT_EQ(commands(f), (Commands{30000, 30000, 115, 75, 30000, 30000, 200, 30000}));
  run(1, {1225, 675});  // reverse pair - 300
  EXPECT_EQ(f.motxrg, 0);
  EXPECT_EQ(f.motxrd, 29700);
}

// ---- Bars ----

TEST_F(ManualRun, EngineBarsShowVerticalsInTheirOrderAndForwardPairYellow) {
  setCommands(f, {30000, 15000, 0, 7500, 1000, 1002, 3000, 6000});
  run(1);
  auto bar = [&](int32_t x1) {
    const auto rects = canvas.rectangles();
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
      if (it->from.x == x1 && it->to.y == 800 && it->from.y >= 600) return *it;
    return DrawCall{};
  };
  EXPECT_EQ(bar(70).from.y, 600);
  EXPECT_EQ(bar(240).from.y, 700);  // motzad second
  EXPECT_EQ(bar(410).from.y, 800);  // motzdg third
  EXPECT_EQ(bar(580).from.y, 750);
  EXPECT_EQ(bar(1090).brush, nav::clRed);
  EXPECT_EQ(bar(1260).brush, nav::clRed);
  EXPECT_EQ(bar(750).brush, nav::clYellow);
  // The magnified forward bars, drawn last: topx(1000) = topx(1002) = 733.
  const auto* mag = lastRect(920, 733, 800);
  ASSERT_NE(mag, nullptr);
  EXPECT_EQ(mag->brush, nav::clYellow);
  EXPECT_NE(lastRect(750, 733, 800), nullptr);
}

// The change of each vertical command over the previous cycle, from y = 700:
// in cycle 1 the saved commands are 0, so the change is the command itself.
TEST_F(ManualRun, ChangeBarsUpToButNotIncluding90) {
  setCommands(f, {75, 89.99, 90, 0, 0, 0, 0, 0});
  run(1);
  const auto* a = lastRect(120, 575, 700);  // 75 N: 125 pixels
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->to.x, 170);
  EXPECT_EQ(a->brush, nav::clYellow);
  EXPECT_NE(lastRect(290, 550, 700), nullptr);  // 89.99 N: 149.98 pixels
  for (const auto& r : canvas.rectangles()) EXPECT_FALSE(r.from.x == 460 && r.to.y == 700) << r.from.y;  // 90 N: none
  EXPECT_NE(lastRect(630, 700, 700), nullptr);
}

TEST_F(ManualRun, ChangeBarsFollowTheSquaresOfThePreviousCycle) {
  setCommands(f, kBase);
  host.cursorAt = [](double t) { return t < 0.3 ? nav::TPoint{325, 555} : nav::TPoint{425, 555}; };
  host.closeAfter = 3;
  f.Button3Click();
  auto changeBar = [&](long cycle) {
    for (const auto& r : canvas.rectangles())
      if (r.cycle == cycle && r.from.x == 120 && r.to.y == 700) return r.from.y;
    return -1;
  };
  EXPECT_EQ(changeBar(1), -1);   // 15000 N against 0: far above, not drawn
  EXPECT_EQ(changeBar(2), 575);  // raised by 75 in cycle 1
  EXPECT_EQ(changeBar(3), 825);  // lowered by 75 in cycle 2
}

TEST_F(ManualRun, ChangeBarOutOfPixelRangeIsAnInvalidOperation) {
  setCommands(f, {-2e9, 0, 0, 0, 0, 0, 0, 0});
  f.mas = 1e12;
  try {
    run(1);
    FAIL() << "no fault";
  } catch (const nav::ClickError& e) {
    EXPECT_STREQ(e.what(), nav::kInvalidOperation);
  }
}

// ---- Mass ----

TEST_F(ManualRun, PropellantCutBelowButNotAt3663) {
  const Commands c = {30000, 0, 0, 0, 0, 0, 0, 0};
  const double used = ((30000.0 + 0 + 0 + 0 + 0 + 0 + 0 + 0) / 120000) * (1.05 * 1.0) * 0.2;
  const double at = 3663 + used;
  ASSERT_EQ(at - used, 3663);

  setCommands(f, c);
  f.mas = at;
  run(1);
  EXPECT_EQ(f.motzag, 30000);

  setCommands(f, c);
  f.mas = std::nextafter(at, 0.0);
  run(1);
  EXPECT_EQ(commands(f), Commands{});
  EXPECT_EQ(readFile("mot1.txt"), "     0.000\r\n");
}

TEST_F(ManualRun, MassGoesDownByThePropellantUsed) {
  setCommands(f, {30000, 30000, 30000, 30000, 0, 0, 0, 0});
  run(1);
  const double used = (120000.0 / 120000) * (1.05 * 1.0) * 0.2;
  EXPECT_EQ(f.mas, 10000 - used);
  EXPECT_EQ(f.mascarb, 100 - used * 1.0 / 15.91);
  EXPECT_EQ(f.mascomb, 1000 - 0.9371464487743557 * used);
  EXPECT_EQ(f.memoN(8).text(), f.readout("", f.mas).text());
  EXPECT_EQ(f.memoN(12).text(), f.readout("", f.mascomb).text() + "kg");
  EXPECT_EQ(f.memoN(13).text(), f.readout("", f.mascarb).text() + "kg");
}

// ---- Dynamics ----

// Above 20000 m there is no air; roll and pitch feel the whole weight, not
// lightened by the speed, with a pitch lever of 1.
TEST_F(ManualRun, NoAirAbove20000AndRollPitchUnderFullWeight) {
  f.z = 30000;
  f.vx = 2000;
  f.rx = 0.5;
  f.ry = 0.5;
  run(1);
  EXPECT_EQ(f.vx, 2000);
  EXPECT_NEAR(f.vrx, -std::sin(0.5) * 9.81 * 0.2 / 0.49, 1e-12);
  EXPECT_NEAR(f.vry, -std::sin(0.5) * 9.81 * 0.2 / 2.25, 1e-12);
}

TEST_F(ManualRun, TurnsLocalSpeedsAgainstTheHeadingChange) {
  f.vx = 100;
  setCommands(f, {0, 0, 0, 0, 0, 0, 0, 10000});
  run(1);
  EXPECT_GT(f.rz, 0);
  EXPECT_LT(f.vy, 0);
}

// Thrust equal to the weight keeps a vehicle at z = 0 exactly, which is
// ground: its yaw rate is cleared.
TEST_F(ManualRun, GroundHoldsAtZeroAltitude) {
  setCommands(f, {24525, 24525, 24525, 24525, 0, 0, 0, 0});
  const double used = (98100.0 / 120000) * (1.05 * 1.0) * 0.2;
  f.mas = 10000 + used;
  ASSERT_EQ(f.mas - used, 10000);
  f.z = 0;
  f.vrz = 0.1;
  run(1);
  EXPECT_EQ(f.z, 0);
  EXPECT_EQ(f.vrz, 0);
  EXPECT_NEAR(f.rz, 0.02, 1e-15);  // moved before the ground test
}

// ---- Compass and readouts ----

TEST_F(ManualRun, CompassKeepsHeadingWithinHalfATurnOfNorth) {
  f.rz = 4.0;
  run(1);
  EXPECT_EQ(f.rz, 4.0 - 6.283185307);
  EXPECT_EQ(f.memoN(5).text(), "compas (degre)(°) = 229.183111928231");
  const auto* bar = lastRect(1050, 250, 350);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->to.x, 1091);
  EXPECT_EQ(bar->brush, nav::clBlue);

  f.rz = 0;
  run(1);
  EXPECT_EQ(f.rz, 0);
  EXPECT_EQ(f.memoN(5).text(), "compas (degre)(°) = 359.999993869352");
  EXPECT_EQ(lastRect(1050, 250, 350)->to.x, 1200);
}

TEST_F(ManualRun, ObjectivePointsBackToTheBasePoint) {
  const struct {
    double xabs, yabs;
    const char* memo7;
  } cases[] = {{0.5, 0.5, "objectif(degre)(°) = 0"},
               {100, 0, "objectif(degre)(°) = 180"},
               {0, 100, "objectif(degre)(°) = 270"},
               {0, -100, "objectif(degre)(°) = 90"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo7);
    f.xabs = c.xabs;
    f.yabs = c.yabs;
    run(1);
    EXPECT_EQ(f.memoN(7).text(), c.memo7);
  }
}

TEST_F(ManualRun, ReadoutTextsAndUntouchedMemos) {
  f.decimalSeparator = ',';
  f.vx = 10;
  f.vy = -2.5;
  run(1);
  EXPECT_EQ(f.memoN(4).text().rfind("vitesse locale x (km/h) = ", 0), 0u);
  EXPECT_EQ(f.memoN(17).text().rfind("vitesse locale y (km/h) = ", 0), 0u);
  EXPECT_EQ(f.memoN(6).text().rfind("vitesse vertiale (km/h) = ", 0), 0u);
  EXPECT_EQ(f.memoN(1).text(), "Hauteur(m) = " + f.readout("", f.z).text());
  EXPECT_EQ(f.memoN(16).text(), "0min 0,2sec ");
  for (int m : {9, 10, 11}) EXPECT_EQ(f.memoN(m).text(), "Memo" + std::to_string(m));
}

// ---- Set-up, files, end ----

TEST_F(ManualRun, ConversionErrorAfterTheLogAndTheBackground) {
  writeFile("trajectoire.txt", "old log\r\n");
  f.edit[7] = "12a";
  EXPECT_THROW(f.Button3Click(), nav::ClickError);
  EXPECT_EQ(readFile("trajectoire.txt"), "");
  EXPECT_TRUE(f.trajectoire.isOpen());
  const auto rects = canvas.rectangles();
  ASSERT_GE(rects.size(), 2u);
  EXPECT_EQ(rects[0].to.x, 1440);
  EXPECT_EQ(rects[0].brush, nav::clYellow);
  EXPECT_EQ(rects[1].from.y, 550);
  EXPECT_EQ(rects[1].brush, nav::clGreen);
  EXPECT_EQ(rects[1].pen, nav::clBlack);
  EXPECT_EQ(f.mascomb, 1000);  // Edit7 was read before Edit8 failed
}

// Without an earlier run the mass is 0: the first cycle writes its engine
// files, then the forward speed divides by zero (0 by 0 unless a square has
// given the horizontal engines some thrust).
TEST_F(ManualRun, ZeroMassFailsInTheFirstCycleAfterTheEngineFiles) {
  const struct {
    nav::TPoint pt;
    const char* message;
  } cases[] = {{{0, 0}, nav::kInvalidOperation},
               {{325, 555}, nav::kInvalidOperation},  // vertical thrust only
               {{885, 585}, nav::kDivisionByZero},
               {{1225, 585}, nav::kDivisionByZero},
               {{775, 825}, nav::kDivisionByZero},
               {{825, 825}, nav::kDivisionByZero}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pt.x << ", " << c.pt.y);
    ScratchDir here;
    TForm1 g;
    g.host = &host;
    g.edit = f.edit;
    const long before = host.cycles;
    host.cursorAt = [pt = c.pt](double) { return pt; };
    try {
      g.Button3Click();
      FAIL() << "no fault";
    } catch (const nav::ClickError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(host.cycles, before);
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(readFile("mot" + std::to_string(i) + ".txt"), "     0.000\r\n") << i;
    EXPECT_TRUE(g.trajectoire.isOpen());
    EXPECT_TRUE(std::filesystem::exists("trajectoire.txt"));
  }
}

// 300 cycles: one position record, on disk although the log stays open; the
// eng*go files are bound and never created.
TEST_F(ManualRun, RecordIsOnDiskWhileTheLogStaysOpen) {
  run(300);
  EXPECT_TRUE(f.trajectoire.isOpen());
  const std::string log = readFile("trajectoire.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_NE(log.find(" t(sec)=  6.00000000000003E+0001\r\n"), std::string::npos);
  EXPECT_EQ(readFile("carte.txt").substr(0, 47), " 4.73300000000000E+0001 -1.21890000000000E+0002");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.enggo[i].name(), "eng" + std::to_string(i + 1) + "go.txt");
    EXPECT_FALSE(f.enggo[i].isOpen());
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("go.txt"), std::string::npos) << e.path();
}

TEST_F(ManualRun, StopZoneEndsTheRunAfterTheNextCycle) {
  run(10, {260, 110});
  EXPECT_EQ(host.cycles, 2);
}

TEST_F(ManualRun, FullRunMakes81000Cycles) {
  FakeHost quiet;  // nothing drawn is kept
  TForm1 g;
  g.host = &quiet;
  g.edit = f.edit;
  g.mas = 10000;
  g.Button3Click();
  EXPECT_EQ(quiet.cycles, 81000);
  const std::string log = readFile("trajectoire.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * 270);
  EXPECT_TRUE(g.trajectoire.isOpen());
}

// A start run, then a manual copy that takes its flight over: position,
// speeds, commands and mass go on; the clock and the propellant masses start
// again; the plan is left alone.
TEST_F(ManualRun, ContinuesTheFlightOfAStartRun) {
  f.edit = {"500", "0", "0", "100", "0", "0", "20000", "2000"};
  f.voyage[1][kPlanLegEnd] = 6;
  host.closeAfter = 10;
  f.Button1Click();
  ASSERT_EQ(host.cycles, 10);
  const double xabs = f.xabs, z = f.z;
  const int ivoy = f.ivoy;
  ASSERT_GT(f.vx, 20);

  f.edit[6] = "500";
  f.edit[7] = "50";
  Commands previous = commands(f);
  double mas = f.mas;
  bool sameMass = true;
  host.onCycleEnd = [&] {
    const double used =
        ((previous[0] + previous[1] + previous[2] + previous[3] + previous[4] + previous[5] + previous[6] +
          previous[7]) /
         120000) *
        (1.05 * 1.0) * 0.2;
    mas = mas - used;
    sameMass = sameMass && f.mas == mas;
    previous = commands(f);
  };
  run(5);
  EXPECT_TRUE(sameMass);
  EXPECT_NEAR(f.t, 1.0, 1e-12);
  EXPECT_GT(f.xabs, xabs + 10);
  EXPECT_NE(f.z, z);
  EXPECT_LT(f.mascomb, 500);
  EXPECT_GT(f.mascomb, 490);
  EXPECT_EQ(f.ivoy, ivoy);
  EXPECT_TRUE(f.trajectoire.isOpen());
  EXPECT_EQ(readFile("trajectoire.txt"), "");
}

}  // namespace
}  // namespace navsim
