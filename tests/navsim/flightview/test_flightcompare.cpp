// Two flights compared: a telemetry table read back in the flight view's
// session time, and the differences of a recorded flight against copies of it
// changed in known ways, with the figures worked out here on their own.

#include "navsim/flightview/flightcompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/observer.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/outputs/outputs.h"
#include "samplefixture.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

// The sample plan flown 300 cycles by the start run, then 50 by the old one,
// with the telemetry table written to t.csv and the view's model listening.
struct RecordedFlight : ::testing::Test, testing::SampleLoaded {
  FlightViewModel view;
  RecordedFlight() : SampleLoaded("500") {
    DataOptions o{.formats = outputFormats()};
    EXPECT_EQ(setDataOption("telemetry", "t.csv", o), std::nullopt);
    FlightData data(o, stderr);
    FlightObservers both;
    both.add(&data);
    both.add(&view);
    f.observer = &both;
    press(1, 300);
    press(2, 50);
    f.observer = nullptr;
  }
};

TEST_F(RecordedFlight, TelemetryReadsBackInTheViewsSessionTime) {
  std::vector<ViewSample> read;
  EXPECT_EQ(readTelemetryFlight("t.csv", read), "");
  const auto& kept = view.samples();
  ASSERT_EQ(read.size(), kept.size());
  for (size_t i = 0; i < read.size(); ++i) {
    const ViewSample& a = kept[i];
    const ViewSample& b = read[i];
    ASSERT_NEAR(b.time, a.time, 1e-9) << i;  // the second run after the first, one cycle on
    ASSERT_EQ(b.run, a.run) << i;
    // Shortest round-trip numbers: the view's sample bit for bit, all but
    // the run's name, which the reader does not keep.
    nav::FlightSample kept = a.sample;
    kept.run = {};
    ASSERT_TRUE(b.sample == kept) << i;
    // From the km/h columns rather than the state's m/s: the last bit may differ.
    ASSERT_NEAR(b.horizontal, a.horizontal, 1e-9 * std::max(1.0, a.horizontal)) << i;
  }
  EXPECT_EQ(read.back().run, 1);
  EXPECT_NEAR(read[300].time, read[299].time + 0.2, 1e-9);
  // The same flight from its telemetry: nothing between them.
  const auto same = compareFlights(kept, read);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->compared, kept.size());
  EXPECT_EQ(same->interpolated, 0u);
  EXPECT_EQ(same->altitudeMax, 0);
  EXPECT_EQ(same->horizontalMax, 0);
  EXPECT_EQ(same->propellantDifference, 0);
}

TEST_F(RecordedFlight, KnownDifferences) {
  const std::vector<ViewSample>& first = view.samples();
  const size_t n = first.size();
  const double length = first.back().time - first.front().time;
  // What a ramp of 1 m a second in altitude gives, sample by sample.
  double rampSquares = 0;
  for (const ViewSample& s : first) rampSquares += (s.time - first.front().time) * (s.time - first.front().time);
  const double rampRms = std::sqrt(rampSquares / static_cast<double>(n));

  struct Case {
    const char* name;
    std::function<void(std::vector<ViewSample>&)> change;
    double commonTime;
    size_t compared;
    double altitudeRms, altitudeMax, horizontalRms, horizontalMax, propellant;
  };
  const std::vector<Case> cases = {
      {"the same flight", [](auto&) {}, length, n, 0, 0, 0, 0, 0},
      {"5 m higher", [](auto& s) { for (auto& v : s) v.sample.altitude += 5; }, length, n, 5, 5, 0, 0, 0},
      {"5 m lower", [](auto& s) { for (auto& v : s) v.sample.altitude -= 5; }, length, n, 5, 5, 0, 0, 0},
      {"3 m north and 4 m east",
       [](auto& s) {
         for (auto& v : s) v.sample.north += 3, v.sample.east += 4;
       },
       length, n, 0, 0, 5, 5, 0},
      {"flown 100 s later in its session", [](auto& s) { for (auto& v : s) v.time += 100; }, length, n, 0, 0, 0, 0, 0},
      {"12 kg less propellant left",
       [](auto& s) {
         for (auto& v : s) v.sample.oxidiser -= 10, v.sample.fuel -= 2;
       },
       length, n, 0, 0, 0, 0, -12},
      {"stops after 100 cycles, 2 m higher",
       [](auto& s) {
         s.resize(100);
         for (auto& v : s) v.sample.altitude += 2;
       },
       first[99].time - first[0].time, 100, 2, 2, 0, 0,
       (first[99].sample.oxidiser + first[99].sample.fuel) -
           (first.back().sample.oxidiser + first.back().sample.fuel)},
      {"climbs 1 m a second more",
       [&](auto& s) {
         for (auto& v : s) v.sample.altitude += v.time - first.front().time;
       },
       length, n, rampRms, length, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<ViewSample> second = first;
    c.change(second);
    const auto r = compareFlights(first, second);
    ASSERT_TRUE(r) << c.name;
    EXPECT_NEAR(r->commonTime, c.commonTime, 1e-9) << c.name;
    EXPECT_EQ(r->compared, c.compared) << c.name;
    EXPECT_EQ(r->interpolated, 0u) << c.name;
    EXPECT_NEAR(r->altitudeRms, c.altitudeRms, 1e-9) << c.name;
    EXPECT_NEAR(r->altitudeMax, c.altitudeMax, 1e-9) << c.name;
    EXPECT_NEAR(r->horizontalRms, c.horizontalRms, 1e-9) << c.name;
    EXPECT_NEAR(r->horizontalMax, c.horizontalMax, 1e-9) << c.name;
    EXPECT_NEAR(r->propellantDifference, c.propellant, 1e-9) << c.name;
  }
  EXPECT_FALSE(compareFlights(first, {}));
  EXPECT_FALSE(compareFlights({}, first));
}

// A live view thins its older runs: their samples weigh the cycles they stand
// for, so that a difference through the first run alone gives the figures of
// the whole flight.
TEST(CompareFlights, ThinnedSamplesWeighTheCyclesTheyStandFor) {
  testing::SampleLoaded flown("500");
  FlightViewModel whole, thinned;
  thinned.setThinsOlderRuns(true);
  FlightObservers both;
  both.add(&whole);
  both.add(&thinned);
  flown.f.observer = &both;
  flown.press(1, 300);
  for (int i = 0; i < 3; ++i) flown.press(2, 50);
  flown.f.observer = nullptr;
  ASSERT_EQ(whole.samples().size(), 450u);
  ASSERT_LT(thinned.samples().size(), 250u);  // the start run and the first old one thinned
  std::vector<ViewSample> second = whole.samples();
  for (ViewSample& v : second)
    if (v.run == 0) v.sample.altitude += 10;
  const auto a = compareFlights(whole.samples(), second);
  const auto b = compareFlights(thinned.samples(), second);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(a->altitudeRms, 10 * std::sqrt(300.0 / 450), 1e-9);
  EXPECT_NEAR(b->altitudeRms, a->altitudeRms, 1e-9);
  EXPECT_NEAR(b->altitudeMax, a->altitudeMax, 1e-9);
  EXPECT_EQ(b->compared, thinned.samples().size());
  EXPECT_EQ(b->commonTime, a->commonTime);
}

// A flight in a straight line every 0.2 s against one every 0.5 s, 3 m above
// it: the samples in between are read on the line between two, and give the
// same 3 m.
TEST(CompareFlights, OtherStepsAreReadBetweenSamples) {
  const auto line = [](double step, double end, double above) {
    std::vector<ViewSample> s;
    for (int k = 0; k * step <= end + 1e-9; ++k) {
      ViewSample v;
      v.time = k * step;
      v.sample.north = 2 * v.time;
      v.sample.east = -v.time;
      v.sample.altitude = 10 * v.time + above;
      s.push_back(v);
    }
    return s;
  };
  const auto r = compareFlights(line(0.2, 10, 0), line(0.5, 10, 3));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->compared, 51u);
  EXPECT_EQ(r->interpolated, 40u);  // all but the 11 on whole seconds, where both have one
  EXPECT_NEAR(r->altitudeRms, 3, 1e-9);
  EXPECT_NEAR(r->altitudeMax, 3, 1e-9);
  EXPECT_NEAR(r->horizontalMax, 0, 1e-9);
  // The other way round: the half-seconds fall between two samples.
  const auto back = compareFlights(line(0.5, 10, 3), line(0.2, 10, 0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->compared, 21u);
  EXPECT_EQ(back->interpolated, 10u);
  EXPECT_NEAR(back->altitudeRms, 3, 1e-9);
  EXPECT_NEAR(back->altitudeMax, 3, 1e-9);
}

TEST(CompareFlights, TelemetryProblemsNameTheirLine) {
  ScratchDir dir;
  const std::string header = "run,t_s,leg,north_m,east_m,altitude_m,oxidiser_kg,fuel_kg\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string problem;  // the end of it
    size_t read;
  };
  const std::vector<Case> cases = {
      {"a good table", header + "start,0.2,1,0,0,1,3000,500\r\nstart,0.4,1,0,0,2,3000,500\r\n", "", 2},
      {"a second run", header + "start,0.2,1,0,0,1,3000,500\r\nold,0.2,1,0,0,2,3000,500\r\n", "", 2},
      {"an altitude that is not one", header + "start,0.2,1,0,0,1,3000,500\r\nstart,0.4,1,0,0,x,3000,500\r\n",
       "line 3: a time, position or mass that is not a number: altitude_m 'x'", 1},
      {"no fuel column", "run,t_s,leg,north_m,east_m,altitude_m,oxidiser_kg\r\nstart,0.2,1,0,0,1,3000\r\n",
       "missing column 'fuel_kg'", 0},
      {"a run from time 0", header + "start,0.2,1,0,0,1,3000,500\r\nold,0,1,0,0,2,3000,500\r\n",
       "line 3: a run time out of range", 1},
      {"a run time far beyond any run", header + "start,1e300,1,0,0,1,3000,500\r\n", "line 2: a run time out of range", 0},
      {"a time too small to move on", header + "start,0.2,1,0,0,1,3000,500\r\nold,1e-300,1,0,0,2,3000,500\r\n",
       "line 3: a run time that does not go on", 1},
      // A run that starts again within a microsecond of the last sample: the
      // comparison would take the two for one time, and a flight compared
      // with itself would differ.
      {"a new run a microsecond on", header + "start,0.2,1,0,0,1,3000,500\r\nold,1e-7,1,0,0,2,3000,500\r\n",
       "line 3: a run time that does not go on", 1},
      {"a leg beyond any integer's range", header + "start,0.2,3e12,0,0,1,3000,500\r\n",
       "line 2: a time, position or mass out of range: leg '3e12'", 0},
      {"an infinite altitude", header + "start,0.2,1,0,0,inf,3000,500\r\n",
       "line 2: a time, position or mass that is not a finite number: altitude_m 'inf'", 0},
      {"not a telemetry table", "lat,lon\r\n1,2\r\n", "unknown column 'lat'", 0},
  };
  for (const Case& c : cases) {
    std::ofstream(c.name, std::ios::binary) << c.text;
    std::vector<ViewSample> s;
    const std::string problem = readTelemetryFlight(c.name, s);
    EXPECT_TRUE(problem.size() >= c.problem.size() && problem.ends_with(c.problem)) << c.name << ": " << problem;
    EXPECT_EQ(c.problem.empty(), problem.empty()) << c.name;
    EXPECT_EQ(s.size(), c.read) << c.name;
  }
  std::vector<ViewSample> s;
  EXPECT_EQ(readTelemetryFlight("a second run", s), "");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].run, 1);
  EXPECT_NEAR(s[1].time, 0.4, 1e-12);
}

}  // namespace
}  // namespace navsim
