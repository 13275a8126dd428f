// The start run end to end on a simulated tick: set-up, files, records,
// boards, pacing, stop zone and faults.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/fpfault.h"
#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/core/guidance.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// A vehicle that starts at rest on the landing area, too heavy for its
// engines: it never moves horizontally.
void typeHeavyAtRest(TForm1& f) {
  f.edit = {"0", "0", "0", "-0,1", "0", "0", "20000", "2000"};
}

struct StartRun : ::testing::Test {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  StartRun() {
    f.host = &host;
    f.decimalSeparator = ',';
  }
};

TEST_F(StartRun, CycleOneWritesFullVerticalAndIdleHorizontalEngineFiles) {
  typeHeavyAtRest(f);
  host.closeAfter = 1;
  f.Button1Click();
  EXPECT_EQ(host.cycles, 1);
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(readFile("mot" + std::to_string(i) + ".txt"), i <= 4 ? "     1.000\r\n" : "     0.000\r\n");
  }
  EXPECT_TRUE(std::filesystem::exists("trajectoire.txt"));
  EXPECT_EQ(readFile("trajectoire.txt"), "");
  EXPECT_FALSE(std::filesystem::exists("carte.txt"));
  ASSERT_EQ(host.console.size(), 1u);
  // Ground air at rest: pressure, temperature, both dynamic pressures.
  EXPECT_EQ(host.console[0], "101300.000  293.160    0.000    0.000");
}

TEST_F(StartRun, FullRunMakes54000CyclesAnd180Records) {
  typeHeavyAtRest(f);
  host.keepConsole = false;
  f.Button1Click();
  EXPECT_EQ(host.cycles, 54000);
  EXPECT_EQ(host.consoleLines, 54000);
  EXPECT_NEAR(f.t, 10800, 1e-6);
  std::string log = readFile("trajectoire.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 360);
  EXPECT_FALSE(f.trajectoire.isOpen());
}

TEST_F(StartRun, PositionRecordsSplitDegreesMinutesSeconds) {
  typeHeavyAtRest(f);
  host.closeAfter = 600;
  std::string firstCarte;
  host.onCycleEnd = [&] {
    if (host.cycles == 300) firstCarte = readFile("carte.txt");
  };
  f.Button1Click();
  EXPECT_EQ(firstCarte.substr(0, 47), " 4.73300000000000E+0001 -1.21890000000000E+0002");
  std::string carte = readFile("carte.txt");
  EXPECT_EQ(carte.substr(0, 47), " 4.73297222222222E+0001 -1.21890000000000E+0002");
  std::string log = readFile("trajectoire.txt");
  auto lines = log.substr(0, log.find("\r\n"));
  EXPECT_EQ(lines.substr(0, 88),
            "lat(deg,min,sec) : 47.000,19.00, 47.000long(deg,min,sec) :-121.000,-53.00,-24.000 z(m)= ");
  EXPECT_NE(log.find("\r\nv tot(km/h) = "), std::string::npos);
  EXPECT_NE(log.find(" t(sec)=  6.00000000000003E+0001\r\n"), std::string::npos);
}

}  // namespace
}  // namespace navsim

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;

struct StartRunEdges : ::testing::Test {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  StartRunEdges() {
    f.host = &host;
    f.decimalSeparator = '.';
    f.edit = {"0", "0", "0", "-0.1", "0", "0", "20000", "2000"};
  }
};

TEST_F(StartRunEdges, StopZoneIsStrictOnEveryEdge) {
  struct Case {
    nav::TPoint p;
    long cycles;  // cycles run before the end (at most 5 here)
  } cases[] = {{{260, 110}, 2}, {{250, 110}, 5}, {{290, 110}, 5}, {{260, 100}, 5}, {{260, 120}, 5},
               {{251, 101}, 2}, {{289, 119}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
    host.cycles = 0;
    host.closeAfter = 5;
    host.cursorAt = [&](double) { return c.p; };
    f.Button1Click();
    // The cursor read in cycle 1 stops the run after cycle 2.
    EXPECT_EQ(host.cycles, c.cycles);
  }
}

TEST_F(StartRunEdges, BoardsAlternateBetweenCycles) {
  host.closeAfter = 4;
  f.Button1Click();
  using Op = RecordingBoard::Op;
  using Call = RecordingBoard::Call;
  const std::vector<Call> odd = {{Op::SetCurrentDevice, 1, 0}, {Op::OpenDevice, 1, 0}};
  const auto& calls = host.boards.calls;
  ASSERT_EQ(calls.size(), 2u * 3 + 2u * 4);
  // Cycle 1: board 1, channel 4 with motxad (0). Cycle 2: board 0, channels 1
  // and 2 with motzag and motxrg.
  EXPECT_EQ(calls[0], (Call{Op::SetCurrentDevice, 1, 0}));
  EXPECT_EQ(calls[1], (Call{Op::OpenDevice, 1, 0}));
  EXPECT_EQ(calls[2], (Call{Op::OutputAnalogChannel, 4, 0}));
  EXPECT_EQ(calls[3], (Call{Op::SetCurrentDevice, 0, 0}));
  EXPECT_EQ(calls[4], (Call{Op::OpenDevice, 0, 0}));
  EXPECT_EQ(calls[5].op, Op::OutputAnalogChannel);
  EXPECT_EQ(calls[5].a, 1);
  EXPECT_EQ(calls[6], (Call{Op::OutputAnalogChannel, 2, 0}));
  EXPECT_EQ(calls[7], (Call{Op::SetCurrentDevice, 1, 0}));
}

TEST(BoardValue, NearestWithHalvesToEven) {
  EXPECT_EQ(boardValue(30000), 255);
  EXPECT_EQ(boardValue(0), 0);
  EXPECT_EQ(boardValue(15000), 128);  // 127.5 -> 128
  EXPECT_EQ(boardValue(30000.0 * 126.5 / 255), 126);
}

TEST_F(StartRunEdges, VerticalSpeedAboveTotalSpeedIsInvalidOperationBeforeAnyFile) {
  f.edit[3] = "10";  // total speed, km/h
  f.edit[5] = "20";  // vertical speed, km/h
  try {
    f.Button1Click();
    FAIL() << "no error";
  } catch (const nav::ClickError& e) {
    EXPECT_STREQ(e.what(), "Opération en virgule flottante incorrecte");
  }
  EXPECT_FALSE(std::filesystem::exists("trajectoire.txt"));
  EXPECT_FALSE(std::filesystem::exists("mot1.txt"));
  EXPECT_EQ(host.cycles, 0);
}

TEST_F(StartRunEdges, DesignTimeTextIsConversionError) {
  f.edit[1] = "Edit2";
  try {
    f.Button1Click();
    FAIL() << "no error";
  } catch (const nav::ClickError& e) {
    EXPECT_STREQ(e.what(), "'Edit2' n'est pas une valeur en virgule flottante correcte");
  }
  EXPECT_FALSE(std::filesystem::exists("trajectoire.txt"));
  EXPECT_EQ(f.ivoy, 1);  // the set-up had already reset the leg
}

TEST_F(StartRunEdges, ZeroVerticalSpeedGivesTotalSpeedPlusATenth) {
  f.edit[3] = "36";
  host.closeAfter = 1;
  f.Button1Click();
  // The first trace line shows vx * vx * rho / 2 with vx = (36 + 0.1) / 3.6.
  EXPECT_EQ(host.console[0], "101300.000  293.160   60.534    0.000");
}

// The tick wraps around during the run: alignment still ends within about a
// second, and every cycle is paced n x 200 ms after the aligned start.
TEST_F(StartRunEdges, PacingAcrossTheTickWrapAround) {
  host.now = 0xFFFFFFFFu - 1500;
  host.closeAfter = 20;
  host.keepConsole = false;
  const uint32_t before = host.now;
  uint32_t aligned = before;
  while (aligned % 1000 > 5) aligned += 1000 - aligned % 1000;
  std::vector<int32_t> lateness;
  host.onCycleEnd = [&] {
    lateness.push_back(static_cast<int32_t>(host.now - aligned) - static_cast<int32_t>(host.cycles * 200));
  };
  f.Button1Click();
  EXPECT_LE(static_cast<uint32_t>(aligned - before), 1000u);
  ASSERT_EQ(lateness.size(), 20u);
  for (int32_t late : lateness) {
    // Never early; at most the millisecond by which 0.2 sums overshoot.
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 1);
  }
}

}  // namespace
}  // namespace navsim

namespace navsim {
namespace {

// The sample plan shipped for newcomers flies leg by leg to its landing leg.
TEST(SamplePlan, FastRunReachesTheLastLeg) {
  testing::ScratchDir dir;
  testing::FakeHost host;
  host.keepConsole = false;
  host.closeAfter = 6000;
  TForm1 f;
  f.host = &host;
  testing::loadSample(f, "60");
  EXPECT_EQ(f.voyage[5][kPlanLegEnd], 6);
  f.Button1Click();
  EXPECT_EQ(f.ivoy, 5);
  EXPECT_EQ(f.memo[10].text(), "5");
}

}  // namespace
}  // namespace navsim
