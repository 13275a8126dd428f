// The flown preview of a plan: the same flight as `navsim --batch --fast`
// with the plan saved, in memory and without a file; its verdict and
// warnings; cancellation.

#include "navsim/plan/planpreview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/core/batch.h"
#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {
namespace {

using testing::ScratchDir;
using ::testing::HasSubstr;

const std::string kSampleDir = std::string(NAV_SOURCE_DIR) + "/sample";
const std::array<std::string, 8> kSampleConditions = testing::sampleConditions("60");

PlanDocument samplePlan() {
  auto r = readPlan(testing::readFile(kSampleDir + "/Table1.txt"), PlanFormat::Table1, "Table1.txt");
  return std::get<PlanDocument>(r);
}

PreviewRequest sampleRequest() {
  PreviewRequest q;
  q.plan = samplePlan();
  q.edits = kSampleConditions;
  return q;
}

// The start run's cycles as batch mode flies them: the state before the
// first cycle, then each cycle's sample.
class Recorder final : public FlightObserver {
 public:
  void runStarted(const TForm1& f, RunKind kind) override {
    if (kind == RunKind::Start) track.push_back(sampleOf(f, Run{}, "start", 0));
    summary.runStarted(f, kind);
  }
  void cycle(const TForm1& f, const Run& r) override {
    track.push_back(sampleOf(f, r, "start", static_cast<long>(track.size())));
    summary.cycle(f, r);
  }
  void runEnded(const TForm1& f, const Run& r) override { summary.runEnded(f, r); }
  std::vector<FlightSample> track;
  CaseSummary summary;
};

TEST(PlanPreview, FliesWhatBatchModeFliesWithThePlanSavedAndWritesNoFile) {
  // The preview, in an empty folder that stays empty.
  PlanPreview preview;
  {
    ScratchDir dir;
    std::atomic<bool> cancel{false};
    preview = flyPreview(sampleRequest(), cancel);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  // `navsim --batch --fast --press conversion --press plan --press start`
  // on the saved plan.
  ScratchDir dir;
  ASSERT_EQ(savePlan(samplePlan(), "."), std::nullopt);
  BatchOptions batch;
  batch.fast = true;
  for (size_t i = 0; i < 8; ++i) batch.edits[i] = kSampleConditions[i];
  for (const char* b : {"conversion", "plan", "start"}) batch.presses.push_back(findButton(b));
  Recorder flown;
  // Up to the preview's time, as a campaign case's time limit stops it.
  batch.stopAfterCycle = [&flown] { return flown.track.back().t >= 1800; };
  NullBoard board;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  ASSERT_EQ(runBatch(batch, board, devnull, devnull, nullptr, &flown), 0);
  std::fclose(devnull);

  ASSERT_GT(preview.track.size(), 9000u);  // 1800 s of 0.2 s cycles
  EXPECT_GE(preview.track.back().t, 1800);
  EXPECT_LT(preview.track.back().t, 1800.2);
  ASSERT_EQ(preview.track.size(), flown.track.size());
  for (size_t i = 0; i < preview.track.size(); ++i)
    ASSERT_TRUE(preview.track[i] == flown.track[i]) << "cycle " << i << " at t = " << flown.track[i].t;
  // The verdict: the batch flight's summary.
  const CaseResult& v = preview.verdict;
  const CaseResult& b = flown.summary.result();
  EXPECT_EQ(v.outcome, Outcome::TimeLimit);
  EXPECT_EQ(v.legTimes, b.legTimes);
  EXPECT_EQ(v.touchdownSpeed, b.touchdownSpeed);
  EXPECT_EQ(v.oxidiser, b.oxidiser);
  EXPECT_EQ(v.fuel, b.fuel);
  EXPECT_EQ(v.altMin, b.altMin);
  EXPECT_EQ(v.altMax, b.altMax);
  EXPECT_EQ(v.state, EndState::Ground);
  EXPECT_FALSE(preview.cancelled);
  // The sample's hold leg aims at -20 m (it lands); the two after it are
  // never flown.
  EXPECT_THAT(preview.warnings, ::testing::ElementsAre(HasSubstr("étape 5 vise sous le sol")));
  const std::string text = verdictText(preview);
  EXPECT_THAT(text, HasSubstr("étapes atteintes : 1 à 0.0 s, 2 à"));
  // Written with the window's separator, as the status line is.
  PlanPreview comma = preview;
  comma.decimalSeparator = ',';
  EXPECT_THAT(verdictText(comma), HasSubstr("étapes atteintes : 1 à 0,0 s, 2 à"));
  EXPECT_THAT(text, HasSubstr("posé à"));
  EXPECT_THAT(text, HasSubstr("kg de comburant"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("jamais atteinte")));
}

TEST(PlanPreview, VerdictsOfPlansThatGoWrong) {
  {
    SCOPED_TRACE("no capture distance on the second leg: it never ends");
    PreviewRequest q = sampleRequest();
    q.tmax = 300;
    ASSERT_EQ(setValue(q.plan, 1, kPlanCapture, 0), std::nullopt);
    const PlanPreview p = flyPreview(q, [](double) { return false; });
    EXPECT_EQ(p.verdict.lastLeg, 2);
    EXPECT_THAT(p.warnings, ::testing::Contains("étape 3 jamais atteinte"));
    EXPECT_THAT(p.warnings, ::testing::Contains("étape 5 jamais atteinte"));
    EXPECT_THAT(p.warnings, ::testing::Contains(HasSubstr("étape 2 : distance de capture de 0 m")));
    EXPECT_THAT(verdictText(p), HasSubstr("temps limite : encore en vol à 300"));
  }
  {
    SCOPED_TRACE("little propellant");
    PreviewRequest q = sampleRequest();
    q.edits[kEditFuel - 1] = "1";
    q.tmax = 600;
    const PlanPreview p = flyPreview(q, [](double) { return false; });
    EXPECT_THAT(p.warnings, ::testing::Contains(HasSubstr("carburant épuisé à")));
  }
  {
    SCOPED_TRACE("an initial condition that is not a number");
    PreviewRequest q = sampleRequest();
    q.edits[kEditAltitude - 1] = "abc";
    const PlanPreview p = flyPreview(q, [](double) { return false; });
    EXPECT_EQ(p.verdict.outcome, Outcome::Invalid);
    EXPECT_TRUE(p.track.empty());
    EXPECT_THAT(verdictText(p), HasSubstr("le vol n'a pas pu partir : 'abc'"));
  }
  {
    SCOPED_TRACE("the locale's separator");
    PreviewRequest q = sampleRequest();
    q.edits[kEditOxidiser - 1] = "3000,5";
    q.decimalSeparator = ',';
    q.tmax = 10;
    const PlanPreview p = flyPreview(q, [](double) { return false; });
    EXPECT_EQ(p.verdict.outcome, Outcome::TimeLimit);
  }
}

TEST(PlanPreview, CancellingStopsTheFlightAfterTheCycle) {
  int asked = 0;
  const PlanPreview p = flyPreview(sampleRequest(), [&](double t) {
    ++asked;
    return t >= 100;
  });
  EXPECT_TRUE(p.cancelled);
  ASSERT_FALSE(p.track.empty());
  EXPECT_GE(p.track.back().t, 100);
  EXPECT_LT(p.track.back().t, 100.2);
  EXPECT_EQ(asked, static_cast<int>(p.track.size()));  // before the start, then after each cycle
  EXPECT_THAT(verdictText(p), HasSubstr("aperçu interrompu à 100"));

  std::atomic<bool> cancel{true};
  const PlanPreview none = flyPreview(sampleRequest(), cancel);
  EXPECT_TRUE(none.cancelled);
  EXPECT_TRUE(none.track.empty());
  EXPECT_THAT(verdictText(none), ::testing::StartsWith("aperçu interrompu\n"));
}

// The editor flies its previews in a background thread, while the window's
// own runs go on: two flights at once give what one alone gives.
TEST(PlanPreview, PreviewsInOtherThreadsFlyTheSame) {
  PreviewRequest q = sampleRequest();
  q.tmax = 600;
  const auto never = [](double) { return false; };
  const PlanPreview alone = flyPreview(q, never);
  PlanPreview a, b;
  std::thread ta([&] { a = flyPreview(q, never); });
  std::thread tb([&] { b = flyPreview(q, never); });
  ta.join();
  tb.join();
  for (const PlanPreview* p : {&a, &b}) {
    ASSERT_EQ(p->track.size(), alone.track.size());
    for (size_t i = 0; i < alone.track.size(); ++i) ASSERT_TRUE(p->track[i] == alone.track[i]) << i;
    EXPECT_EQ(verdictText(*p), verdictText(alone));
  }
}

}  // namespace
}  // namespace navsim
