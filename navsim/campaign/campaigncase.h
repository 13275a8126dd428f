#pragma once
// One case of a campaign: flown exactly as `navsim --batch --fast` flies it
// (presses conversion, plan, start), in a folder of its own, and summed up in
// one row of the campaign's summary. CaseSummary is the output that watches
// the start run for that row; it writes nothing per cycle.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "navsim/core/batch.h"
#include "navsim/core/observer.h"
#include "navsim/campaign/campaign.h"

namespace navsim {

// How a case ended.
enum class Outcome {
  TimeLimit,     // its time limit was reached
  EndCondition,  // the campaign's end condition held
  CursorStop,    // its cursor file put the cursor on the stop square
  Fault,         // a fault ended the run (the message says which)
  Invalid,       // the run could not start: plan, cursor or initial conditions
  Crash,         // the case's program ended without a row (its stderr's tail)
  Timeout,       // the case took longer than the campaign's case_timeout
  NotFlown,      // the campaign was interrupted before the case flew
};
const char* outcomeName(Outcome o);

// Where the vehicle is at the end.
enum class EndState { Ground, Water, Air };
const char* endStateName(EndState s);

struct CaseResult {
  Outcome outcome = Outcome::Invalid;
  std::string message;  // the fault, the reason it is invalid, or the crash's stderr
  bool started = false;
  int legs = 0;  // the plan's legs when the run started
  EndState state = EndState::Air;
  double tEnd = 0;  // run time at the end, s
  int lastLeg = 0;
  std::vector<std::pair<int, double>> legTimes;  // leg, run time it was reached, s
  double altMin = 0, altMax = 0;                 // m
  double speedMax = 0;                           // km/h
  double oxidiser = 0, fuel = 0;                 // kg left
  double baseDistance = 0;                       // m, horizontal, at the end
  double waypointDistance = 0;                   // m, horizontal, from the last leg's waypoint
  std::optional<double> touchdownSpeed;          // km/h, up positive, the cycle before touchdown
};

// Watches the start runs of a case (the last one counts).
class CaseSummary final : public FlightObserver {
 public:
  void runStarted(const TForm1& f, RunKind kind) override;
  void cycle(const TForm1& f, const Run& r) override;
  void runEnded(const TForm1& f, const Run& r) override;

  CaseResult& result() { return result_; }
  // Run time spent on the ground since the touchdown, without a break, up to
  // the latest cycle, s (0 before the first touchdown).
  double groundTime() const { return groundTime_; }
  // Run time of the latest cycle, s.
  double lastTime() const { return lastT_; }

 private:
  bool watching_ = false;
  CaseResult result_;
  EndState lastState_ = EndState::Air;
  double lastVz_ = 0;  // km/h
  double groundTime_ = 0;
  double lastT_ = 0;
};

// Whether a case meets the gate (invalid cases neither pass nor fail).
bool passes(const Gate& gate, const CaseResult& r);

// Why a case that does not pass does not: the gate's criteria it missed,
// each with its value and bound ("max_base_distance 2018.35 > 500"), or why
// it has no verdict; empty for a case that passes.
std::string failReason(const Gate& gate, const CaseResult& r);

// The summary's header line and one case's line (with "\n"). A number is
// written at the precision it has: run times to 0.1 s (a cycle is 0.2 s),
// lengths to the centimetre, speeds to 0.01 km/h, masses to the gram.
std::string summaryHeader();
std::string summaryRow(const Campaign& c, const Case& k, const CaseResult& r);

// The folder of case n under the campaign's output folder: DIR/cases/000001.
std::string caseFolder(const std::string& out, int number);

// Flies case `k` in `folder` (created; the current folder moves there) and
// writes its row to folder/row.csv, whole or not at all. Keeps the outputs
// the campaign asks for (the track files and the plot only where the
// program has Qt).
CaseResult flyCase(const Campaign& c, const Case& k, const std::string& folder, Board& board);

// `--campaign-case FILE --case N --out DIR`, as navsim and navsim-case both
// take it: flies case N (`number`, as given) of the campaign file into
// DIR/cases/NNNNNN. A mistake is said on standard error after "navsim: ",
// followed by `usage` for a usage error. The exit status: 0 once the row is
// written, 1 when the case could not be flown or its row written, 2 for a
// usage error or a mistake in the campaign file.
int flyCaseCommand(const std::string& campaignFile, const std::string& number, const std::string& out, Board& board,
                   const char* usage);

// Whether a case of this campaign needs the toolkit: it keeps the track
// files or the plot. The others can be flown by navsim-case, which starts
// without loading Qt.
bool caseNeedsToolkit(const Campaign& c);

}  // namespace navsim
