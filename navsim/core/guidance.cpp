// Guidance along the flight plan: the current leg, its limits, the objective
// heading and the leg-end tests.

#include "navsim/core/guidance.h"

#include <algorithm>
#include <cmath>

#include "navsim/core/stages.h"

namespace navsim {

std::optional<LegEnd> legEndOf(double value) {
  if (!(value >= kFirstLegEnd && value <= kLastLegEnd) || value != std::floor(value)) return std::nullopt;
  return static_cast<LegEnd>(static_cast<int>(value));
}

bool endsWithinCircle(int code) {
  return code == static_cast<int>(LegEnd::Within3D) || code == static_cast<int>(LegEnd::WithinHorizontal) ||
         code == static_cast<int>(LegEnd::WithinAndSlow);
}

bool usesCaptureDistance(int code) { return endsWithinCircle(code) || code == static_cast<int>(LegEnd::AtAltitude); }

const char* legEndName(double value) {
  const std::optional<LegEnd> code = legEndOf(value);
  if (!code) return "code inconnu : ne finit jamais";
  switch (*code) {
    case LegEnd::Within3D: return "à portée du point (3D)";
    case LegEnd::WithinHorizontal: return "à portée du point (horizontale)";
    case LegEnd::AtAltitude: return "à l'altitude prévue";
    case LegEnd::OnHeading: return "au cap visé";
    case LegEnd::WithinAndSlow: return "à portée et lent";
    case LegEnd::Hold: return "jamais (dernière étape)";
  }
  return "code inconnu : ne finit jamais";
}

int planLegCount(const TForm1& f) {
  int legs = 0;
  for (int row = 1; row <= kPlanRows; ++row) {
    const double* v = f.voyage[row];
    if (std::all_of(v + 1, v + 1 + kPlanColumns, [](double x) { return x == 0; })) break;
    ++legs;
    if (endsOn(v, LegEnd::Hold)) break;
  }
  return legs;
}

int legRow(const TForm1& f) {
  if (f.ivoy < 1) return 1;
  if (f.ivoy > kPlanRows) return kPlanRows;
  return f.ivoy;
}

// The leg index is an integer, so its store checks the fault flags itself: a
// leg-end test whose arithmetic faulted moves no leg.
void nextLeg(TForm1& f) {
  nav::fpCheck();
  if (f.ivoy < kPlanRows) f.ivoy = f.ivoy + 1;
}

void legLimits(TForm1& f, Run& r) {
  const double* leg = currentLeg(f);
  r.vmax = leg[kPlanVerticalLimit] / 3.6;
  r.vmaxx = leg[kPlanHorizontalLimit] / 3.6;
  r.vmaxteta = 0.010471975511666667;
}

// Memo7 and rzobj: the compass bearing of the current waypoint, shifted by the
// drift correction, within one turn. Within 1 m of the waypoint's north
// coordinate the bearing snaps to east or west, within 1 m on both axes to
// north. The next cycle's heading loop steers toward it.
void objectiveHeading(TForm1& f, Run& r) {
  f.memoN(kMemoObjective).clear();
  const double* leg = currentLeg(f);
  const nav::Real dn = leg[kPlanNorth] - f.xabs;
  const nav::Real de = leg[kPlanEast] - f.yabs;
  if (std::fabs(dn) > 1.0) {
    r.rzobj = std::atan(de / dn);
    if (dn < 0) r.rzobj = r.rzobj - 3.1415926535;
  } else if (std::fabs(de) < 1.0) {
    r.rzobj = 0;
  } else if (de < 0) {
    r.rzobj = -1.57079632675;
  } else {
    r.rzobj = 1.57079632675;
  }
  r.rzobj = r.rzobj + r.corvit;
  reduceTurns(r.rzobj, 6.283185307, 0);
  const Readout line = f.readout("objectif(degre)(°) = ", r.rzobj * 180 / 3.1415926535);
  nav::fpCheck(line.v1);
  f.memoN(kMemoObjective).add(line);
}

// Five leg-end tests in a fixed order, each on the row current when it is
// made, so two legs can end in one cycle. Codes other than 1 to 5 never end.
// The leg index stays within the plan's 20 rows.
void legNavigation(TForm1& f, Run& r, bool squaredAltitude) {
  auto code = [&f](LegEnd e) { return endsOn(currentLeg(f), e); };
  auto sq = [](double a) { return a * a; };

  if (code(LegEnd::OnHeading)) {
    if (std::fabs((f.rz - r.rzobj) * 180 / 3.1415926535) < 2.0 ||
        (f.rz < 0.017453292519444445 && r.rzobj > 6.265732014480555) ||
        (r.rzobj < 0.017453292519444445 && f.rz > 6.265732014480555))
      nextLeg(f);
  }
  if (code(LegEnd::Within3D)) {
    const double* w = currentLeg(f);
    if (std::sqrt(sq(f.xabs - w[kPlanNorth]) + sq(f.yabs - w[kPlanEast]) + sq(f.z - w[kPlanAltitude])) <
        w[kPlanCapture])
      nextLeg(f);
  }
  if (code(LegEnd::WithinHorizontal)) {
    const double* w = currentLeg(f);
    if (std::sqrt(sq(f.xabs - w[kPlanNorth]) + sq(f.yabs - w[kPlanEast])) < w[kPlanCapture]) nextLeg(f);
  }
  if (code(LegEnd::AtAltitude)) {
    const double* w = currentLeg(f);
    const double off = sq(f.z - w[kPlanAltitude]);
    if ((squaredAltitude ? off : std::sqrt(off)) < w[kPlanCapture]) nextLeg(f);
  }
  if (code(LegEnd::WithinAndSlow)) {
    const double* w = currentLeg(f);
    if (std::sqrt(sq(f.xabs - w[kPlanNorth]) + sq(f.yabs - w[kPlanEast])) < w[kPlanCapture] &&
        std::fabs(f.vx) < r.vmaxx)
      nextLeg(f);
  }
}

}  // namespace navsim
