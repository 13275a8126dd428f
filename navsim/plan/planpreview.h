#pragma once
// The flown preview of a plan being edited: the plan flown exactly as
// `navsim --batch --fast` flies it once saved (conversion, plan, start), but
// in memory, without a file, from the initial conditions of the main window's
// edit boxes; the track it flies, its verdict (the summary of a campaign
// case) and warnings, in French. A preview runs in the editor's background
// thread and stops after the cycle in which it is cancelled.

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "navsim/campaign/campaigncase.h"
#include "navsim/core/sample.h"
#include "navsim/plan/planfile.h"

namespace navsim {

struct PreviewRequest {
  PlanDocument plan;
  // The texts of Edit1 .. Edit8 (EditBox, form.h) as the main window has them.
  std::array<std::string, 8> edits{};
  // The separator those texts are read with (the locale's, as the window's).
  char decimalSeparator = '.';
  // Preview time, s: the flight stops after the cycle that reaches it.
  double tmax = 1800;
};

struct PlanPreview {
  // The decimal separator of its texts: the request's, the window's.
  char decimalSeparator = '.';
  // The flown track: the state before the first cycle (cycle 0, without the
  // air's quantities), then each cycle's sample (sampleOf).
  std::vector<FlightSample> track;
  // How it ended (TimeLimit: the preview time; Fault: a fault, with its
  // message; Invalid: it could not start), where the vehicle is, the legs
  // reached and when, the lowest and highest altitude, the propellant left.
  CaseResult verdict;
  std::vector<std::string> warnings;  // French: legs never reached, propellant out, ...
  bool cancelled = false;             // stopped early by `cancel`; the rest is what was flown
};

// Flies the request's plan; `cancel` is read after every cycle.
PlanPreview flyPreview(const PreviewRequest& request, const std::atomic<bool>& cancel);
// The same, asking `cancelled` with the run time after every cycle (and once
// before the start, with 0).
PlanPreview flyPreview(const PreviewRequest& request, const std::function<bool(double)>& cancelled);

// The verdict in a few French lines: legs reached and when, lowest and
// highest altitude, propellant left, how it ends (posé, amerri, temps limite,
// défaut), then the warnings.
std::string verdictText(const PlanPreview& preview);

}  // namespace navsim
