// The sample flight shipped in sample/ flies as the main window's page
// (docs/user/window.md, "The sample flight") describes it: each claim is a
// sentence of that page, checked against a run of the sample plan with the
// page's initial conditions and cursor file. The claims on its speed are in
// navsim's manual page too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/sample.h"
#include "samplefixture.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;

struct Sample {
  double t, z, north, east;
  int leg;
  double horizontalKmh;
};

struct SampleFlight : ::testing::Test {
  static void SetUpTestSuite() {
    ScratchDir dir;
    const std::string sample = std::string(NAV_SOURCE_DIR) + "/sample/";
    FakeHost host;
    host.keepConsole = false;
    TForm1 f;
    f.host = &host;
    // sample/curseur.txt: the cursor rests on the stop square from t = 1200 s.
    const std::string cursor = readFile(sample + "curseur.txt");
    ASSERT_NE(cursor.find("\n1200 270 110\n"), std::string::npos);
    host.cursorAt = [](double t) { return t >= 1200 - 1e-6 ? nav::TPoint{270, 110} : nav::TPoint{-1, -1}; };
    host.onCycleEnd = [&] { track().push_back({f.t, f.z, f.xabs, f.yabs, f.ivoy, horizontalSpeedOf(f)}); };
    testing::loadSample(f, "60");
    ASSERT_EQ(readFile("cheminspatial.txt"), readFile(sample + "cheminspatial.txt"));
    f.Button1Click();
    oxidiser() = f.mascomb;
    fuel() = f.mascarb;
  }
  static std::vector<Sample>& track() {
    static std::vector<Sample> v;
    return v;
  }
  static double& oxidiser() {
    static double v = 0;
    return v;
  }
  static double& fuel() {
    static double v = 0;
    return v;
  }
  // The time the plan moved to `leg`, or -1.
  static double legStart(int leg) {
    for (const Sample& s : track())
      if (s.leg >= leg) return s.t;
    return -1;
  }
  static double landing() {
    for (const Sample& s : track())
      if (s.leg == 5 && s.z <= 0) return s.t;
    return -1;
  }
};

TEST_F(SampleFlight, DoesWhatTheDocumentationSays) {
  const std::string page = readFile(std::string(NAV_SOURCE_DIR) + "/docs/user/window.md");
  const std::string manual = readFile(std::string(NAV_SOURCE_DIR) + "/man/navsim.1");
  struct Claim {
    const char* text;  // as the page words it
    std::function<bool()> holds;
    bool inManual = false;  // the manual page's example says it in the same words
  };
  auto between = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
  auto altitudes = [](double from, double to) {
    double lo = 1e9, hi = -1e9;
    for (const Sample& s : track())
      if (from <= s.t && s.t < to) lo = std::min(lo, s.z), hi = std::max(hi, s.z);
    return std::pair{lo, hi};
  };
  // The lowest and highest horizontal speed from `from` up to `to`, and the
  // time of the highest.
  struct Speeds {
    double lo = 1e9, hi = -1, hiAt = -1;
  };
  auto speeds = [](double from, double to) {
    Speeds v;
    for (const Sample& s : track())
      if (from <= s.t && s.t < to) {
        v.lo = std::min(v.lo, s.horizontalKmh);
        if (s.horizontalKmh > v.hi) v.hi = s.horizontalKmh, v.hiAt = s.t;
      }
    return v;
  };
  const Claim claims[] = {
      {"passes 150 m at about t = 26 s", [&] { return between(legStart(2), 25, 28); }},
      {"between 100 and 380 m", [&] {
         const auto [lo, hi] = altitudes(legStart(2), legStart(5));
         return lo >= 100 && hi <= 380;
       }},
      {"never above 380 m", [&] { return altitudes(0, 1e9).second <= 380; }},
      {"3 km north and 3 km east (reached at about t = 265 s)", [&] { return between(legStart(3), 260, 270); }},
      {"6 km north (at about t = 530 s)", [&] { return between(legStart(4), 525, 535); }},
      {"back over the base (at about t = 990 s)", [&] { return between(legStart(5), 985, 995); }},
      {"horizontal speed is 60 km/h up to the base", [&] {
         // The fourth number of each leg before the last.
         std::istringstream plan(readFile(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt"));
         std::string line;
         for (int leg = 1; leg <= 4; ++leg) {
           double north, east, altitude, speed;
           if (!std::getline(plan, line) || !(std::istringstream(line) >> north >> east >> altitude >> speed) ||
               speed != 60)
             return false;
         }
         return true;
       }, true},
      {"peaks at about 112 km/h at t = 44 s", [&] {
         const Speeds v = speeds(0, 1e9);
         return between(v.hi, 111, 113) && between(v.hiAt, 43, 46);
       }, true},
      {"swings between about 20 and 100 km/h", [&] {
         const Speeds v = speeds(50, 330);
         return between(v.lo, 18, 25) && between(v.hi, 95, 100);
       }},
      {"from t = 330 s until it is back over the base it flies at 59 to 71 km/h", [&] {
         const Speeds v = speeds(330, legStart(5));
         return v.lo >= 59 && v.hi <= 71;
       }, true},
      {"touches down at about t = 1083 s", [&] { return between(landing(), 1080, 1086); }},
      {"less than 250 m from the base point", [&] {
         for (const Sample& s : track())
           if (s.t >= landing() && std::hypot(s.north, s.east) >= 250) return false;
         return landing() > 0;
       }},
      {"stays on the ground", [&] {
         for (const Sample& s : track())
           if (s.t >= landing() && s.z > 0.5) return false;
         return true;
       }},
      {"stops the run at t = 1200.2 s", [&] { return std::fabs(track().back().t - 1200.2) < 1e-6; }},
      {"about 2490 kg of oxidiser and 52 kg of fuel left", [&] {
         return between(oxidiser(), 2480, 2500) && between(fuel(), 51.5, 52.5);
       }},
  };
  ASSERT_FALSE(track().empty());
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(page.find(c.text), std::string::npos) << "docs/user/window.md no longer says this";
    if (c.inManual) {
      EXPECT_NE(manual.find(c.text), std::string::npos) << "the manual page no longer says this";
    }
    EXPECT_TRUE(c.holds()) << "the sample flight does not do this";
  }
  // Never on the ground between the take-off and the landing.
  for (const Sample& s : track())
    if (s.t > 20 && s.t < landing()) {
      ASSERT_GT(s.z, 0) << "at t = " << s.t;
    }
}

}  // namespace
}  // namespace navsim
