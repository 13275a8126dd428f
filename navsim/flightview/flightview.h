#pragma once
// What the flight view shows, without a toolkit: the session's samples as
// they fly, the plan (its waypoints, legs, limits and capture circles), where
// runs start and legs end, the reference point once one is taken, a time
// cursor and an optional time span that limits the track drawn.
//
// Session time lays the runs end to end: a run's first cycle comes one cycle
// after the previous run's last. FlightViewModel is a runs' observer
// (navsim/core/observer.h): it only reads, and leaves the fault flags as it
// found them.
//
// A model keeps every cycle of the session unless told to thin older runs (a
// live window, whose session has no end): then the run flying (the latest)
// keeps every cycle and an older run about one sample a second of session time, with the
// samples that mark it (its first and last, both sides of each leg end, its
// reference point). A kept sample stands for the cycles thinned after it
// (ViewSample::cycles), and what sums over samples weighs them by it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navsim/core/form.h"
#include "navsim/core/observer.h"
#include "navsim/core/sample.h"

namespace navsim {

// One cycle as the view keeps it: the runs' sample of that cycle (sampleOf,
// navsim/core/sample.h) and what the view adds to it.
struct ViewSample {
  FlightSample sample;
  double time = 0;        // session time, s
  double horizontal = 0;  // horizontal speed, km/h, as its graph draws it (horizontalSpeedOf)
  int run = 0;            // index in runs()
  // The cycles of its run this sample stands for: itself and those thinned
  // out after it, up to the next sample kept; 1 where none were.
  int cycles = 1;
};

// A leg of the plan: it flies to its waypoint within its limits.
struct ViewLeg {
  Waypoint to;
  double horizontalLimit = 0;  // km/h
  double verticalLimit = 0;    // km/h
};

// The circle a leg ends in, for the legs that end on a distance.
struct CaptureCircle {
  int leg = 0;
  double north = 0, east = 0;  // centre, m
  double radius = 0;           // m
};

// A run as the view keeps it.
struct ViewRun {
  std::string kind;      // start, old or manual
  double start = 0;      // session time at the run's time 0, s
  size_t firstSample = 0;
  // The reference point, once the reference zone has taken it.
  bool hasReference = false;
  double referenceNorth = 0, referenceEast = 0;  // m
  double referenceTime = 0;                      // session time, s
};

// A time span, session time, s.
struct TimeSpan {
  double from = 0, to = 0;
};

class FlightViewModel final : public FlightObserver {
 public:
  void runStarted(const TForm1& f, RunKind kind) override;
  void cycle(const TForm1& f, const Run& r) override;
  void runEnded(const TForm1& f, const Run& r) override;

  // Takes the plan loaded in `f` (runs take it when they start and end).
  void takePlan(const TForm1& f);
  // Forgets the samples and runs; keeps the plan.
  void clearFlight();

  // Thins every run older than the latest kWholeRuns when the next run starts: it
  // keeps about one sample a second (kThinnedStep) of session time, its
  // first and last samples, the samples on either side of a leg end and the
  // sample of its reference point; its run start, leg ends and reference
  // stay. Off by default (a replay, a batch view and a compared flight keep
  // every cycle); a live window turns it on before its first run.
  void setThinsOlderRuns(bool on) { thinsOlderRuns_ = on; }
  bool thinsOlderRuns() const { return thinsOlderRuns_; }
  static constexpr double kThinnedStep = 1.0;  // s of session time
  // The latest runs kept whole: the one flying. A window session's memory
  // grows by a thinned run's samples a run (some 0.9 MB an hour of session),
  // not by a whole one's.
  static constexpr size_t kWholeRuns = 1;

  // Counts the changes of the samples and of the plan, for a view that
  // redraws only when something changed.
  long revision() const { return revision_; }
  // Counts the changes of the samples other than new ones at the end (a
  // clear, a run thinned), for a view that adds only the new samples to
  // what it drew: it draws everything again when this changed.
  long rewrites() const { return rewrites_; }

  const std::vector<ViewLeg>& legs() const { return legs_; }
  std::vector<CaptureCircle> captureCircles() const;
  const std::vector<ViewSample>& samples() const { return samples_; }
  const std::vector<ViewRun>& runs() const { return runs_; }
  std::vector<double> runStarts() const;
  const std::vector<double>& legEnds() const { return legEnds_; }
  // The latest reference point taken, if any: the run that holds it.
  const ViewRun* reference() const;
  // Session time of the last sample; 0 before any.
  double duration() const { return samples_.empty() ? 0 : samples_.back().time; }
  // Whether a run is flying: it has had a cycle and has not ended.
  bool inRun() const { return inRun_; }

  // The time cursor: it follows the latest sample until it is set, and again
  // after followLatest(). Always within 0 .. duration().
  void setCursor(double t);
  void followLatest() { following_ = true; }
  bool following() const { return following_; }
  double cursor() const;
  // The sample at the cursor: the last at or before it; null before any.
  const ViewSample* atCursor() const { return sampleAt(cursor()); }
  const ViewSample* sampleAt(double t) const;
  // The leg at the cursor's sample (0 before any sample).
  int currentLeg() const;

  // The span the track is drawn in; none draws all of it.
  void setSpan(std::optional<TimeSpan> span) { span_ = span; }
  const std::optional<TimeSpan>& span() const { return span_; }
  // The samples of the track to draw: [first, last) of samples().
  std::pair<size_t, size_t> drawnSamples() const;

 private:
  std::vector<ViewLeg> legs_;
  std::vector<ViewSample> samples_;
  std::vector<ViewRun> runs_;
  std::vector<double> legEnds_;
  std::string_view kind_ = "start";  // the run's name, as the samples keep it
  long runCycles_ = 0;               // cycles of the current run
  double offset_ = 0;  // session time at the current run's time 0
  bool inRun_ = false;
  bool following_ = true;
  double cursor_ = 0;
  std::optional<TimeSpan> span_;
  long revision_ = 0;
  long rewrites_ = 0;
  bool thinsOlderRuns_ = false;

  // Thins runs_[run], the samples after it moving down.
  void thinRun(size_t run);
};

}  // namespace navsim
