/*
 * Flies a plan being edited exactly as a saved plan would be flown, but entirely in memory, and
 * turns the outcome into French text. PlanFiles serves the document as Table1.txt and its
 * conversion, TrackRecorder receives every cycle through the observer chain and keeps the track
 * and the time each propellant ran out, and PreviewHost gives the run a simulated clock, null
 * canvas and board, and decides when to stop. flyPreview wires all three into a TForm1 and presses
 * two buttons in order. It then maps how the run ended onto the campaign outcome and gathers
 * warnings from the flight and from checkPlan. verdictText reads only the PlanPreview it returns.
 */
#include "navsim/plan/planpreview.h"

#include <cfenv>
#include <cstdio>

#include "common/canvas.h"
#include "common/click.h"
#include "common/fpfault.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"
#include "navsim/core/host.h"
#include "navsim/core/observer.h"
#include "navsim/core/run.h"

namespace navsim {

namespace {

// The plan files as a saved plan leaves them, in memory: "plan de vol en txt"
// reads cheminspatial.txt as "conversion" makes it from Table1.txt.
class PlanFiles final : public FileSource {
 public:
  // table1_ is declared before chemin_, so it is built first; chemin_'s initialiser reads it, and
  // swapping the two member declarations would convert an empty string.
  explicit PlanFiles(const PlanDocument& plan)
      : table1_(writePlan(plan, PlanFormat::Table1)), chemin_(conversionOf(table1_)) {}
  // Each file is cut to the reader's limit and reported with error 0. Any other name answers
  // ENOENT, so the run sees only these two files.
  nav::FileBytes read(const std::string& name, size_t limit) override {
    const auto upTo = [&](const std::string& bytes) { return nav::FileBytes{bytes.substr(0, limit), 0}; };
    if (name == "cheminspatial.txt") return upTo(chemin_);
    if (name == "Table1.txt") return upTo(table1_);
    return {{}, ENOENT};
  }

 private:
  std::string table1_, chemin_;
};

// The track, cycle by cycle, and when the propellant ran out.
class TrackRecorder final : public FlightObserver {
 public:
  explicit TrackRecorder(PlanPreview& out) : out_(out) {}
  // Only a Start run is recorded. Its first sample is the state before any cycle, taken with an
  // empty Run as cycle 0, and the cycle counter restarts for each run.
  void runStarted(const TForm1& f, RunKind kind) override {
    watching_ = kind == RunKind::Start;
    cycles_ = 0;
    if (watching_) add(f, Run{});
  }
  void cycle(const TForm1& f, const Run& r) override {
    if (!watching_) return;
    add(f, r);
    // Each propellant keeps the first time its mass reaches 0 or less; once the optional is set,
    // later cycles leave it alone.
    if (!oxidiserOut_ && f.mascomb <= 0) oxidiserOut_ = f.t;
    if (!fuelOut_ && f.mascarb <= 0) fuelOut_ = f.t;
  }
  void runEnded(const TForm1&, const Run&) override { watching_ = false; }

  // Returns 0 before the first sample, so closeRequested can be asked before anything was
  // recorded.
  double lastTime() const { return out_.track.empty() ? 0 : out_.track.back().t; }
  std::optional<double> oxidiserOut_, fuelOut_;

 private:
  void add(const TForm1& f, const Run& r) {
    // The guard restores the floating-point flags after sampling, so whatever sampleOf's
    // arithmetic raises does not reach the run's own flag check.
    nav::FpFlagsGuard keepFlags;
    out_.track.push_back(sampleOf(f, r, buttonOf(RunKind::Start).name, cycles_++));
  }

  PlanPreview& out_;
  bool watching_ = false;
  long cycles_ = 0;  // the next sample's cycle number
};

// No window, no console, no files, a simulated tick as `--fast` has, the
// cursor where batch mode without a cursor file puts it; ends the run after
// the cycle that reaches the preview time or sees the cancel.
class PreviewHost final : public RunHost {
 public:
  PreviewHost(const std::function<bool(double)>& cancel, const TrackRecorder& track, double tmax)
      : cancel_(cancel), track_(track), tmax_(tmax) {}
  uint32_t tick() override { return clock_.tick(); }
  void idle(uint32_t ms) override { clock_.idle(ms); }
  nav::TPoint cursor(double) override { return {0, 0}; }
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view) override {}
  bool wantsConsole() const override { return false; }
  bool wantsEngineFiles() const override { return false; }
  bool wantsPositionFiles() const override { return false; }
  // The cancel is latched: once it answers true it is not asked again. The run also stops once the
  // last sample reaches tmax; for example, with tmax 1800, the cycle whose sample is at t = 1800
  // is the last one.
  bool closeRequested() override {
    if (!cancelled && cancel_(track_.lastTime())) cancelled = true;
    return cancelled || track_.lastTime() >= tmax_;
  }
  void runEnded(RunEnd why, double, std::string_view message) override {
    ended = why;
    this->message = message;
  }

  bool cancelled = false;
  std::optional<RunEnd> ended;
  std::string message;

 private:
  // Held by reference: the function must outlive the host. In flyPreview it is the caller's
  // parameter, which outlives the whole run.
  const std::function<bool(double)>& cancel_;
  const TrackRecorder& track_;
  double tmax_;
  SimTick clock_{0};
  nav::NullCanvas canvas_;
  NullBoard board_;
};

// Fixed-point text with `decimals` digits and `sep` in place of the point; for example,
// number(12.345, 1, ',') gives "12,3". The exact text "-0" becomes "0".
std::string number(double v, int decimals, char sep) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = sep;
  return s == "-0" ? "0" : s;
}

}  // namespace

// The atomic form ignores the run time and only loads the flag, so a cancel takes effect after the
// next cycle.
PlanPreview flyPreview(const PreviewRequest& request, const std::atomic<bool>& cancel) {
  return flyPreview(request, [&cancel](double) { return cancel.load(std::memory_order_relaxed); });
}

PlanPreview flyPreview(const PreviewRequest& request, const std::function<bool(double)>& cancel) {
  PlanPreview out;
  const char sep = request.decimalSeparator;
  out.decimalSeparator = sep;
  CaseSummary summary;
  TrackRecorder track(out);
  FlightObservers observers;
  observers.add(&summary);
  observers.add(&track);
  // The host keeps references to `cancel` and `track`, so both must stay alive until the presses
  // below return, which they do within this function.
  PlanFiles files(request.plan);
  PreviewHost host(cancel, track, request.tmax);

  TForm1 form;
  form.host = &host;
  form.files = &files;
  form.observer = &observers;
  form.decimalSeparator = request.decimalSeparator;
  form.edit = request.edits;
  // What `navsim --batch --fast` presses once the plan is saved: conversion
  // (here the in-memory cheminspatial.txt), plan, start.
  std::optional<std::string> error = nav::press([&] { form.Button4Click(); });
  // The leg count is taken after the first press and before the start, from the form's plan as
  // loaded. The warnings below only concern these legs.
  const int legs = planLegCount(form);
  // The cancel is asked once with time 0. If it answers true, the start press is skipped and the
  // verdict stays not started.
  const bool cancelledBefore = cancel(0);
  if (!error && !cancelledBefore) error = nav::press([&] { form.Button1Click(); });
  form.trajectoire.close();

  CaseResult& v = summary.result();
  out.cancelled = host.cancelled || cancelledBefore;
  // Mapping of the host's end reason: Error becomes Fault when the flight had started and Invalid
  // otherwise, StopZone becomes CursorStop, and every other reason counts as reaching the time
  // limit.
  if (host.ended) {
    switch (*host.ended) {
      case RunEnd::Error: v.outcome = v.started ? Outcome::Fault : Outcome::Invalid; break;
      case RunEnd::StopZone: v.outcome = Outcome::CursorStop; break;
      default: v.outcome = Outcome::TimeLimit; break;
    }
  }
  // An error thrown by a press replaces the summary's message; it makes the outcome Invalid only
  // when the flight never started.
  if (error) {
    v.message = *error;
    if (!v.started) v.outcome = Outcome::Invalid;
  }
  out.verdict = v;

  // The warnings of the flight itself.
  if (v.started && !out.cancelled) {
    // A leg counts as reached when any recorded leg number is at least its own. With legTimes for
    // legs 1, 2 and 4, leg 3 is also counted as reached.
    for (int leg = 1; leg <= legs; ++leg) {
      bool reached = false;
      for (const auto& [l, t] : v.legTimes) reached = reached || l >= leg;
      if (!reached) out.warnings.push_back("étape " + std::to_string(leg) + " jamais atteinte");
    }
    if (track.oxidiserOut_) out.warnings.push_back("comburant épuisé à " + number(*track.oxidiserOut_, 1, sep) + " s");
    if (track.fuelOut_) out.warnings.push_back("carburant épuisé à " + number(*track.fuelOut_, 1, sep) + " s");
  }
  // Those of the plan's legs that are flown: a leg that aims below the
  // ground, a code outside 1–6, a capture distance of 0.
  for (const PlanCheck& c : checkPlan(request.plan, sep))
    if (!c.refused && c.column != 0 && c.leg < legs) out.warnings.push_back(c.message);
  return out;
}

std::string verdictText(const PlanPreview& p) {
  const CaseResult& v = p.verdict;
  const char sep = p.decimalSeparator;
  std::string s;
  if (!v.started) {
    if (p.cancelled) {
      s = "aperçu interrompu\n";
    } else {
      s = "le vol n'a pas pu partir : ";
      s += v.message;
      s += '\n';
    }
  } else {
    s += "étapes atteintes :";
    // Each reached leg ends with ','; the last character becomes the line feed. With no leg
    // reached, that last character is the colon of the heading.
    for (const auto& [leg, t] : v.legTimes) s += " " + std::to_string(leg) + " à " + number(t, 1, sep) + " s,";
    s.back() = '\n';
    s += "altitude de " + number(v.altMin, 1, sep) + " à " + number(v.altMax, 1, sep) + " m\n";
    s += "reste " + number(v.oxidiser, 1, sep) + " kg de comburant et " + number(v.fuel, 1, sep) + " kg de carburant\n";
    // The first touchdown, from the track.
    std::optional<double> down;
    // The first touchdown is the first sample at or below 0 m whose previous sample was above 0. A
    // track that starts on the ground has none, which gives "au sol" or "dans l'eau".
    for (size_t i = 1; i < p.track.size() && !down; ++i)
      if (p.track[i].altitude <= 0 && p.track[i - 1].altitude > 0) down = p.track[i].t;
    // The order of the tests matters: a cancel wins over a fault, a fault over where the vehicle
    // lies, and only a flight still airborne gets the time-limit line.
    if (p.cancelled)
      s += "aperçu interrompu à " + number(v.tEnd, 1, sep) + " s\n";
    else if (v.outcome == Outcome::Fault)
      s += "défaut à " + number(v.tEnd, 1, sep) + " s : " + v.message + "\n";
    else if (v.state == EndState::Ground)
      s += down ? "posé à " + number(*down, 1, sep) + " s\n" : "au sol\n";
    else if (v.state == EndState::Water)
      s += down ? "amerri à " + number(*down, 1, sep) + " s\n" : "dans l'eau\n";
    else
      s += "temps limite : encore en vol à " + number(v.tEnd, 1, sep) + " s\n";
  }
  for (const std::string& w : p.warnings) s += "attention : " + w + "\n";
  return s;
}

}  // namespace navsim
