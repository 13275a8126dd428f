/*
 * Turns the runs' observer calls into the flight view's data. runStarted records the run's kind
 * and takes the plan, each cycle appends a sample whose session time adds an offset so that runs
 * follow one another, and runEnded takes the plan again. revision_ counts every change and
 * rewrites_ counts only the changes that are not appends. sampleAt and drawnSamples binary-search
 * samples_ by time.
 */
#include "navsim/flightview/flightview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "common/fpfault.h"
#include "navsim/core/buttons.h"
#include "navsim/core/guidance.h"
#include "navsim/core/run.h"

namespace navsim {

void FlightViewModel::takePlan(const TForm1& f) {
  nav::FpFlagsGuard keepFlags;
  std::vector<ViewLeg> legs;
  for (const Waypoint& w : planWaypoints(f)) {
    const double* row = f.voyage[w.leg];
    legs.push_back({w, row[kPlanHorizontalLimit], row[kPlanVerticalLimit]});
  }
  const auto same = [](const ViewLeg& a, const ViewLeg& b) {
    return a.to.leg == b.to.leg && a.to.north == b.to.north && a.to.east == b.to.east &&
           a.to.altitude == b.to.altitude && a.to.capture == b.to.capture && a.to.code == b.to.code &&
           a.horizontalLimit == b.horizontalLimit && a.verticalLimit == b.verticalLimit;
  };
  // This form of std::equal also compares lengths, so a plan that only grew or shrank counts as
  // changed; an unchanged plan leaves revision_ alone, so views skip a redraw.
  if (std::equal(legs.begin(), legs.end(), legs_.begin(), legs_.end(), same)) return;
  legs_ = std::move(legs);
  ++revision_;
}

void FlightViewModel::clearFlight() {
  samples_.clear();
  runs_.clear();
  legEnds_.clear();
  offset_ = 0;
  inRun_ = false;
  following_ = true;
  cursor_ = 0;
  span_.reset();
  ++revision_;
  ++rewrites_;
}

void FlightViewModel::runStarted(const TForm1& f, RunKind kind) {
  kind_ = buttonOf(kind).name;
  inRun_ = false;
  takePlan(f);
}

void FlightViewModel::cycle(const TForm1& f, const Run& r) {
  nav::FpFlagsGuard keepFlags;
  if (!inRun_) {
    // The run's time 0 is one cycle before its first sample.
    offset_ = duration() - (f.t - r.dt);
    runs_.push_back({std::string(kind_), offset_ + (f.t - r.dt), samples_.size()});
    inRun_ = true;
    runCycles_ = 0;
    // The index is the run just before the new one: with three runs and kWholeRuns 1 it is run 1,
    // and run 0 was thinned when run 1 started.
    if (thinsOlderRuns_ && runs_.size() > kWholeRuns) thinRun(runs_.size() - 1 - kWholeRuns);
  } else if (!samples_.empty() && samples_.back().sample.leg != f.ivoy) {
    // Only a leg change inside a run is recorded, at the time of the first sample on the new leg.
    legEnds_.push_back(offset_ + f.t);
  }
  ViewSample s;
  s.sample = sampleOf(f, r, kind_, ++runCycles_);
  s.time = offset_ + s.sample.t;
  s.horizontal = horizontalSpeedOf(f);
  s.run = static_cast<int>(runs_.size()) - 1;
  samples_.push_back(s);
  ++revision_;
  ViewRun& run = runs_.back();
  // Each cycle that reports a reference overwrites it, so the run keeps the latest one.
  if (r.tref > 0) {
    run.hasReference = true;
    run.referenceNorth = r.xabsref;
    run.referenceEast = r.yabsref;
    run.referenceTime = offset_ + r.tref;
  }
}

void FlightViewModel::runEnded(const TForm1& f, const Run&) {
  inRun_ = false;
  takePlan(f);
}

void FlightViewModel::thinRun(size_t run) {
  const size_t first = runs_[run].firstSample;
  const size_t end = run + 1 < runs_.size() ? runs_[run + 1].firstSample : samples_.size();
  const ViewRun& r = runs_[run];
  size_t kept = first;  // the samples kept so far end here
  for (size_t i = first; i < end; ++i) {
    const ViewSample& s = samples_[i];
    // The short-circuits keep the i+1 and i-1 reads inside the run: the first and last samples
    // test nothing else.
    const bool marks = i == first || i + 1 == end || samples_[i + 1].sample.leg != s.sample.leg ||
                       samples_[i - 1].sample.leg != s.sample.leg ||
                       (r.hasReference && std::fabs(s.time - r.referenceTime) < 1e-9);
    // kept is at least first + 1 here, because the first sample always marks. Example with step 1:
    // kept at 10.0, then 10.2 to 10.8 fold into it and 11.0 is kept.
    if (marks || s.time >= samples_[kept - 1].time + kThinnedStep - 1e-9) {
      samples_[kept++] = s;
    } else {
      // A dropped sample's cycles move to the kept one before it, so weighted sums are unchanged.
      samples_[kept - 1].cycles += s.cycles;
    }
  }
  // Nothing was dropped, so no rewrite is counted.
  if (kept == end) return;
  ++rewrites_;
  samples_.erase(samples_.begin() + static_cast<std::ptrdiff_t>(kept),
                 samples_.begin() + static_cast<std::ptrdiff_t>(end));
  // Later runs' first samples slide down by the number of samples erased.
  for (size_t k = run + 1; k < runs_.size(); ++k) runs_[k].firstSample -= end - kept;
}

std::vector<CaptureCircle> FlightViewModel::captureCircles() const {
  std::vector<CaptureCircle> out;
  for (const ViewLeg& l : legs_)
    if (endsWithinCircle(l.to.code) && l.to.capture > 0)
      out.push_back({l.to.leg, l.to.north, l.to.east, l.to.capture});
  return out;
}

std::vector<double> FlightViewModel::runStarts() const {
  std::vector<double> out;
  for (const ViewRun& r : runs_) out.push_back(r.start);
  return out;
}

const ViewRun* FlightViewModel::reference() const {
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
    if (it->hasReference) return &*it;
  return nullptr;
}

void FlightViewModel::setCursor(double t) {
  following_ = false;
  cursor_ = t;
}

double FlightViewModel::cursor() const {
  if (following_) return duration();
  // The clamp holds even after clearFlight shrinks the duration below a set cursor.
  return std::clamp(cursor_, 0.0, duration());
}

const ViewSample* FlightViewModel::sampleAt(double t) const {
  // The 1e-9 makes a sample exactly at t count as at or before it.
  auto it = std::upper_bound(samples_.begin(), samples_.end(), t + 1e-9,
                             [](double v, const ViewSample& s) { return v < s.time; });
  // A time before every sample still yields the first sample.
  if (it == samples_.begin()) return samples_.empty() ? nullptr : &samples_.front();
  return &*(it - 1);
}

int FlightViewModel::currentLeg() const {
  const ViewSample* s = atCursor();
  return s ? s->sample.leg : 0;
}

std::pair<size_t, size_t> FlightViewModel::drawnSamples() const {
  if (!span_) return {0, samples_.size()};
  auto byTime = [](const ViewSample& s, double v) { return s.time < v; };
  const size_t first = std::lower_bound(samples_.begin(), samples_.end(), span_->from - 1e-9, byTime) - samples_.begin();
  const size_t last = std::lower_bound(samples_.begin(), samples_.end(), span_->to + 1e-9, byTime) - samples_.begin();
  // max keeps the range empty, not reversed, when the span's end is before its start.
  return {first, std::max(first, last)};
}

}  // namespace navsim
