#pragma once
// The flight plan and the guidance along it: the plan's columns and leg-end
// codes by name, the current leg, its limits, the objective heading and the
// leg-end tests. The plan table itself (`voyage`) is part of the simulator
// state (form.h); the plan commands fill it (plan.cpp).

#include <optional>

#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

// The columns of a plan row, as `voyage[row][column]` and the plan files
// number them (the first number of a line is column 1).
enum PlanColumn : int {
  kPlanNorth = 1,            // waypoint north of the base point, m
  kPlanEast = 2,             // waypoint east of the base point, m
  kPlanAltitude = 3,         // planned altitude, m
  kPlanHorizontalLimit = 4,  // horizontal speed limit, km/h
  kPlanVerticalLimit = 5,    // vertical speed limit, km/h
  kPlanUnused = 6,           // read and kept, used by nothing
  kPlanCapture = 7,          // capture distance of the leg-end tests, m
  kPlanLegEnd = 8,           // leg-end code (LegEnd)
};
inline constexpr int kPlanColumns = 8;
inline constexpr int kPlanRows = 20;  // legs 1..20

// How a leg ends: the code in its plan row's kPlanLegEnd column. A code that
// is none of 1 to 5 never ends its leg.
enum class LegEnd : int {
  Within3D = 1,          // within the capture distance of the waypoint in space
  WithinHorizontal = 2,  // within the capture distance of it, horizontally
  AtAltitude = 3,        // within the capture distance of the planned altitude
  OnHeading = 4,         // heading within 2 degrees of the objective
  WithinAndSlow = 5,     // horizontally within the capture distance, forward speed under the limit
  Hold = 6,              // never ends: the last leg of a plan
};
inline constexpr int kFirstLegEnd = static_cast<int>(LegEnd::Within3D);
inline constexpr int kLastLegEnd = static_cast<int>(LegEnd::Hold);
// Whether a plan row ends on `code` (the code is stored as a real).
inline bool endsOn(const double* leg, LegEnd code) { return leg[kPlanLegEnd] == static_cast<int>(code); }
// The code a plan value stands for, when it is one of LegEnd's (a whole
// number from kFirstLegEnd to kLastLegEnd); nothing else, which never ends
// its leg.
std::optional<LegEnd> legEndOf(double value);
// Whether a leg ends within its capture distance of its waypoint, so that a
// capture circle can be drawn around it (not the altitude's capture).
bool endsWithinCircle(int code);
// Whether a leg's end uses its capture distance: within the circle, or at
// the planned altitude.
bool usesCaptureDistance(int code);
// A code in words, as the plan editor's list and the exported route say it
// (French); a value that is no code is "code inconnu : ne finit jamais".
const char* legEndName(double value);

// The legs of the loaded plan: its rows from the first up to the first hold
// row (counted) or to the last row before an all-zero one. 0 for an empty
// plan (a missing file or one without a number reads as zeros), on which a
// start run stays on the ground.
int planLegCount(const TForm1& f);
// What the status line says when "start" flies an empty plan.
inline constexpr const char* kNoPlanNote = "aucun plan chargé : le véhicule reste au sol";

// The current leg's row of the plan: ivoy, brought within 1..20.
int legRow(const TForm1& f);
// That row's values.
inline const double* currentLeg(const TForm1& f) { return f.voyage[legRow(f)]; }
void nextLeg(TForm1& f);  // ivoy + 1, up to 20

// The current leg's speed limits in m/s, and the yaw-rate limit.
void legLimits(TForm1& f, Run& r);
// Memo7 and rzobj: the bearing of the current waypoint, corrected for drift.
void objectiveHeading(TForm1& f, Run& r);
// Leg-end tests in their fixed order; `squaredAltitude` is the old
// regulation's altitude test.
void legNavigation(TForm1& f, Run& r, bool squaredAltitude);

}  // namespace navsim
