// The flight view's model after flying the sample plan through the test host:
// the samples against the state the run left, the plan's legs and capture
// circles, run starts and leg ends in session time, the reference point, and
// the time cursor and span.

#include "navsim/flightview/flightview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"
#include "navsim/core/observer.h"
#include "navsim/core/zones.h"
#include "samplefixture.h"

namespace navsim {
namespace {


// The sample plan loaded, the cursor resting on the reference zone from 3 s
// to 3.4 s of each run's time.
struct FlightViewSample : ::testing::Test, testing::SampleLoaded {
  FlightViewModel view;
  FlightViewSample() : SampleLoaded("500") {
    host.cursorAt = [](double t) {
      if (t >= 3 && t < 3.4) return nav::TPoint{(kReferenceZone.x1 + kReferenceZone.x2) / 2,
                                                (kReferenceZone.y1 + kReferenceZone.y2) / 2};
      return nav::TPoint{};
    };
    f.observer = &view;
  }
};

TEST_F(FlightViewSample, KeepsEveryCycleThePlanAndTheReference) {
  press(1, 300);
  const auto& samples = view.samples();
  ASSERT_EQ(samples.size(), 300u);
  // The last sample is the state the run left, bit for bit.
  const ViewSample& last = samples.back();
  EXPECT_EQ(last.sample.t, f.t);
  EXPECT_EQ(last.time, f.t);  // one run: session time is the run's
  EXPECT_EQ(last.sample.run, "start");
  EXPECT_EQ(last.sample.cycle, 300);
  EXPECT_EQ(last.sample.north, f.xabs);
  EXPECT_EQ(last.sample.east, f.yabs);
  EXPECT_EQ(last.sample.altitude, f.z);
  EXPECT_EQ(last.sample.mass, f.mas);
  EXPECT_EQ(last.sample.fuel, f.mascarb);
  EXPECT_EQ(last.sample.oxidiser, f.mascomb);
  EXPECT_EQ(last.sample.leg, f.ivoy);
  EXPECT_EQ(last.horizontal, horizontalSpeedOf(f));
  for (int i = 0; i < kEngineCount; ++i) EXPECT_EQ(last.sample.engines[i], f.*kEngines[i]) << i;
  EXPECT_DOUBLE_EQ(samples.front().time, 0.2);

  // The plan: rows 1 to 4 and the hold row, with their limits.
  ASSERT_EQ(view.legs().size(), 5u);
  EXPECT_EQ(view.legs()[0].to.code, 3);
  EXPECT_EQ(view.legs()[0].horizontalLimit, 60);
  EXPECT_EQ(view.legs()[0].verticalLimit, 47);
  EXPECT_EQ(view.legs()[1].to.north, 3000);
  EXPECT_EQ(view.legs()[4].to.code, 6);
  // Capture circles only for the legs that end on a distance (codes 2, 2, 5).
  const auto circles = view.captureCircles();
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].leg, 2);
  EXPECT_EQ(circles[0].north, 3000);
  EXPECT_EQ(circles[0].east, 3000);
  EXPECT_EQ(circles[0].radius, 400);
  EXPECT_EQ(circles[1].leg, 3);
  EXPECT_EQ(circles[2].leg, 4);
  EXPECT_EQ(circles[2].radius, 300);

  // Leg ends at the first sample of the new leg.
  ASSERT_FALSE(view.legEnds().empty()) << "the first leg ends at its altitude within 60 s";
  for (double t : view.legEnds()) {
    const ViewSample* at = view.sampleAt(t);
    ASSERT_NE(at, nullptr);
    EXPECT_DOUBLE_EQ(at->time, t);
    EXPECT_NE(view.sampleAt(t - 0.2)->sample.leg, at->sample.leg) << t;
  }
  EXPECT_EQ(view.runStarts(), std::vector<double>{0});

  // The reference point: where the vehicle was when the zone took it.
  const ViewRun* ref = view.reference();
  ASSERT_NE(ref, nullptr);
  EXPECT_GE(ref->referenceTime, 3.0 - 1e-9);
  EXPECT_LT(ref->referenceTime, 3.6);
  const ViewSample* at = view.sampleAt(ref->referenceTime);
  EXPECT_EQ(at->sample.north, ref->referenceNorth);
  EXPECT_EQ(at->sample.east, ref->referenceEast);
}

TEST_F(FlightViewSample, RunsFollowEachOtherInSessionTime) {
  press(1, 20);
  press(2, 15);
  press(3, 10);
  const auto& samples = view.samples();
  ASSERT_EQ(samples.size(), 45u);
  ASSERT_EQ(view.runs().size(), 3u);
  EXPECT_EQ(view.runs()[1].kind, "old");
  EXPECT_EQ(view.runs()[2].kind, "manual");
  const std::vector<double> starts = view.runStarts();
  EXPECT_DOUBLE_EQ(starts[1], 4.0);
  EXPECT_DOUBLE_EQ(starts[2], 7.0);
  EXPECT_EQ(view.runs()[1].firstSample, 20u);
  EXPECT_EQ(samples[20].run, 1);
  EXPECT_DOUBLE_EQ(samples[20].sample.t, 0.2);
  // Each run counts its own cycles under its own name.
  EXPECT_EQ(samples[20].sample.cycle, 1);
  EXPECT_EQ(samples[20].sample.run, "old");
  EXPECT_EQ(samples[44].sample.cycle, 10);
  EXPECT_EQ(samples[44].sample.run, "manual");
  for (size_t i = 1; i < samples.size(); ++i) EXPECT_NEAR(samples[i].time - samples[i - 1].time, 0.2, 1e-9) << i;
  // A run's first cycle is no leg end, whatever leg the previous run ended on.
  for (double t : view.legEnds()) EXPECT_TRUE(t != 4.2 && t != 7.2) << t;
  // Only the start run has the reference zone: the latest reference is its.
  EXPECT_EQ(view.reference(), &view.runs()[0]);
  EXPECT_FALSE(view.runs()[1].hasReference);

  view.clearFlight();
  EXPECT_TRUE(view.samples().empty());
  EXPECT_EQ(view.legs().size(), 5u);  // the plan stays
}

TEST_F(FlightViewSample, CursorAndSpanStayWithinTheFlight) {
  press(1, 50);  // 0.2 .. 10 s
  EXPECT_TRUE(view.following());
  EXPECT_DOUBLE_EQ(view.cursor(), 10.0);
  struct Case {
    double set, time;  // cursor set, time of the sample it shows
  };
  for (const Case& c : {Case{5.1, 5.0}, Case{5.0, 5.0}, Case{-3, 0.2}, Case{0.1, 0.2}, Case{99, 10.0}}) {
    view.setCursor(c.set);
    ASSERT_NE(view.atCursor(), nullptr);
    EXPECT_DOUBLE_EQ(view.atCursor()->time, c.time) << c.set;
    EXPECT_EQ(view.currentLeg(), view.atCursor()->sample.leg);
  }
  view.setCursor(2);
  press(2, 5);  // a set cursor stays while the session goes on
  EXPECT_DOUBLE_EQ(view.cursor(), 2.0);
  view.followLatest();
  EXPECT_DOUBLE_EQ(view.cursor(), 11.0);

  struct SpanCase {
    TimeSpan span;
    size_t first, count;
  };
  for (const SpanCase& c : {SpanCase{{2, 3}, 9, 6}, SpanCase{{-5, 0.2}, 0, 1}, SpanCase{{20, 30}, 55, 0},
                            SpanCase{{3, 2}, 14, 0}}) {
    view.setSpan(c.span);
    const auto [first, last] = view.drawnSamples();
    EXPECT_EQ(first, c.first) << c.span.from << ".." << c.span.to;
    EXPECT_EQ(last - first, c.count) << c.span.from << ".." << c.span.to;
  }
  view.setSpan(std::nullopt);
  EXPECT_EQ(view.drawnSamples(), (std::pair<size_t, size_t>{0, 55}));

  // A view redraws on a change of the samples or the plan, and only then.
  const long revision = view.revision();
  view.takePlan(f);
  view.setCursor(3);
  EXPECT_EQ(view.revision(), revision);
  press(1, 1);
  EXPECT_GT(view.revision(), revision);
  const long flown = view.revision();
  f.voyage[2][kPlanCapture] = 123;
  view.takePlan(f);
  EXPECT_GT(view.revision(), flown);
  EXPECT_EQ(view.captureCircles()[0].radius, 123);
}

// A live window's model beside one that keeps every cycle, both hearing the
// same runs, checked at every cycle: the latest run whole, older ones
// thinned to about a sample a second with their marks kept.
struct EachCycle final : FlightObserver {
  std::function<void()> check;
  void runStarted(const TForm1&, RunKind) override {}
  void cycle(const TForm1&, const Run&) override { check(); }
  void runEnded(const TForm1&, const Run&) override {}
};

struct ThinnedHistory : FlightViewSample {
  FlightViewModel thinned;
  EachCycle eachCycle;
  FlightObservers all;
  long checks = 0;
  ThinnedHistory() {
    thinned.setThinsOlderRuns(true);
    eachCycle.check = [this] { check(); };
    all.add(&view);
    all.add(&thinned);
    all.add(&eachCycle);
    f.observer = &all;
  }
  // [first, end) of run r's samples in a model.
  static std::pair<size_t, size_t> samplesOf(const FlightViewModel& m, size_t r) {
    const size_t end = r + 1 < m.runs().size() ? m.runs()[r + 1].firstSample : m.samples().size();
    return {m.runs()[r].firstSample, end};
  }
  void check() {
    if (HasFailure()) return;  // one failure is enough, not one a cycle
    ++checks;
    const auto& whole = view.samples();
    const auto& kept = thinned.samples();
    ASSERT_EQ(thinned.runStarts(), view.runStarts());
    ASSERT_EQ(thinned.legEnds(), view.legEnds());
    ASSERT_EQ(thinned.duration(), view.duration());
    const size_t runs = view.runs().size();
    ASSERT_EQ(thinned.runs().size(), runs);
    for (size_t r = 0; r < runs; ++r) {
      SCOPED_TRACE("run " + std::to_string(r + 1) + " of " + std::to_string(runs));
      const ViewRun& a = view.runs()[r];
      const ViewRun& b = thinned.runs()[r];
      ASSERT_EQ(b.hasReference, a.hasReference);
      ASSERT_EQ(b.referenceTime, a.referenceTime);
      const auto [w0, w1] = samplesOf(view, r);
      const auto [k0, k1] = samplesOf(thinned, r);
      ASSERT_LT(k0, k1);
      // Each sample kept is one of the whole run's, standing for the cycles
      // up to the next one kept; no gap over a second.
      size_t w = w0;
      long cycles = 0;
      for (size_t k = k0; k < k1; ++k) {
        while (w < w1 && whole[w].time != kept[k].time) ++w;
        ASSERT_LT(w, w1) << "a sample kept that the run did not have, t = " << kept[k].time;
        ASSERT_EQ(kept[k].run, static_cast<int>(r));
        ASSERT_TRUE(kept[k].sample == whole[w].sample) << "t = " << kept[k].time;
        const size_t next = k + 1 < k1 ? static_cast<size_t>(std::find_if(whole.begin() + static_cast<long>(w), whole.end(),
                                                                            [&](const ViewSample& s) { return s.time == kept[k + 1].time; }) -
                                                               whole.begin())
                                       : w1;
        ASSERT_EQ(kept[k].cycles, static_cast<int>(next - w)) << "t = " << kept[k].time;
        if (k + 1 < k1) {
          ASSERT_LE(kept[k + 1].time - kept[k].time, FlightViewModel::kThinnedStep + 1e-9);
        }
        cycles += kept[k].cycles;
      }
      ASSERT_EQ(cycles, static_cast<long>(w1 - w0));
      if (r + FlightViewModel::kWholeRuns >= runs) {
        ASSERT_EQ(k1 - k0, w1 - w0) << "the latest run keeps every cycle";
        continue;
      }
      // Older: its first and last samples, both sides of each leg end and
      // its reference point, and not much more than a sample a second.
      ASSERT_EQ(kept[k0].time, whole[w0].time);
      ASSERT_EQ(kept[k1 - 1].time, whole[w1 - 1].time);
      size_t marks = 2;
      for (size_t i = w0 + 1; i < w1; ++i)
        if (whole[i].sample.leg != whole[i - 1].sample.leg) {
          marks += 2;
          ASSERT_EQ(thinned.sampleAt(whole[i].time)->time, whole[i].time) << "a leg end";
          ASSERT_EQ(thinned.sampleAt(whole[i - 1].time)->time, whole[i - 1].time) << "before a leg end";
        }
      if (b.hasReference) {
        ++marks;
        const ViewSample* at = thinned.sampleAt(b.referenceTime);
        ASSERT_EQ(at->sample.north, b.referenceNorth);
        ASSERT_EQ(at->sample.east, b.referenceEast);
      }
      const double seconds = whole[w1 - 1].time - whole[w0].time;
      ASSERT_LE(k1 - k0, static_cast<size_t>(seconds / FlightViewModel::kThinnedStep) + 1 + marks);
    }
  }
};

TEST_F(ThinnedHistory, KeepsTheLatestRunWholeAndThinsOlderOnes) {
  // Start runs long enough for leg ends and the reference point, the other
  // kinds between them.
  struct Flight {
    int button;
    long cycles;
  };
  for (const Flight& r : {Flight{1, 300}, Flight{2, 50}, Flight{3, 40}, Flight{1, 300}, Flight{1, 200},
                          Flight{2, 60}, Flight{1, 1}, Flight{3, 30}})
    press(r.button, r.cycles);
  EXPECT_EQ(checks, 981);  // every cycle
  ASSERT_EQ(view.samples().size(), 981u);
  EXPECT_FALSE(view.legEnds().empty());
  EXPECT_NE(thinned.reference(), nullptr);
  // The seven older runs' 951 cycles (190 s) in about a sample a second, the
  // latest one's 30 whole.
  EXPECT_GE(thinned.samples().size(), 30u + 190u);
  EXPECT_LE(thinned.samples().size(), 30u + 190u + 35u);

  eachCycle.check = [] {};
  thinned.clearFlight();
  press(1, 20);
  EXPECT_EQ(thinned.samples().size(), 20u);
  EXPECT_EQ(thinned.runStarts(), std::vector<double>{0});
}

TEST(FlightView, AnEmptyViewHasNoSampleAtItsCursor) {
  FlightViewModel view;
  EXPECT_EQ(view.atCursor(), nullptr);
  EXPECT_EQ(view.currentLeg(), 0);
  EXPECT_EQ(view.reference(), nullptr);
  EXPECT_EQ(view.drawnSamples(), (std::pair<size_t, size_t>{0, 0}));
}

}  // namespace
}  // namespace navsim
