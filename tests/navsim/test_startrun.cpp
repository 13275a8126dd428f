// The start run end to end on a simulated tick: set-up, files, records,
// boards, pacing, stop zone and faults.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/form.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A vehicle that starts at rest on the landing area, too heavy for its
// engines: it never moves horizontally.
void typeHeavyAtRest(TForm1& f) {
  f.edit = {"0", "0", "0", "-0,1", "0", "0", "20000", "2000"};
}

struct StartRun : ::testing::Test {
  TempDir dir;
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
  EXPECT_EQ(lines.substr(0, 89),
            "lat(deg,min,sec) : 47.000,19.00, 47.000long(deg,min,sec) :-121.000,-53.00,-24.000 z(m)= ");
  EXPECT_NE(log.find("\r\nv tot(km/h) = "), std::string::npos);
  EXPECT_NE(log.find(" t(sec)=  6.00000000000003E+0001\r\n"), std::string::npos);
}

}  // namespace
}  // namespace navsim
