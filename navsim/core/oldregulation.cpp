// The old-regulation run's autopilot: proportional-integral loops on the
// altitude, distance and heading errors, then fixed speed and yaw-rate
// corrections of each engine and the cuts.

#include "navsim/core/oldregulation.h"

#include <cmath>
#include <utility>

#include "navsim/core/regulation.h"
#include "navsim/core/guidance.h"
#include "navsim/core/stages.h"

namespace navsim {
namespace {

// The yaw differential and the yaw-rate trims of a horizontal engine. `s` is +1 for the engines held back by a positive differential and a
// positive yaw rate (motxag, motxrd), -1 for their mirrors (motxad, motxrg).
void turnTrims(nav::Real& m, const Run& r, double vrz, int s) {
  if (s * r.dx > 0) m = m - std::fabs(r.dx);
  if (s * vrz > r.vmaxteta) m = m - 30;
  if (s * vrz > 2 * r.vmaxteta) m = m - 300;
}

}  // namespace

// Every test stands on its own, in the order written, on the values the tests
// before it left; none is nested in another.
void oldRegulation(TForm1& f, Run& r) {
  const double* row = currentLeg(f);

  // Altitude loop; the vertical limit drops to a quarter near the target.
  r.epsz = row[kPlanAltitude] - f.z;
  if (60 * r.vmax > std::fabs(r.epsz)) r.vmax = r.vmax / 12 * 3;
  clamp(r.epsz, -r.epszmax, r.epszmax);
  r.zint = (1 - std::exp(r.dt / -0.14)) * r.epsz + r.zint;
  clamp(r.zint, -r.epszmax / 300, r.epszmax / 300);

  // Distance loop; the horizontal limit drops to a twelfth near the waypoint.
  const nav::Real dn = row[kPlanNorth] - f.xabs;
  const nav::Real de = row[kPlanEast] - f.yabs;
  r.epsx = std::sqrt(dn * dn + de * de);
  if (60 * r.vmaxx > std::fabs(r.epsx)) r.vmaxx = r.vmaxx / 12;
  clamp(r.epsx, -r.epsxmax, r.epsxmax);
  r.xint = (1 - std::exp(r.dt / -0.14)) * r.epsx + r.xint;
  clamp(r.xint, -r.epsxmax / 300, r.epsxmax / 300);

  // Base commands. The reverse pair starts from the forward pair's value
  // (the two sign changes cancel); only the reverse pair's own corrections tell them apart.
  f.motzag = 10500 * r.epsz - 10200 * r.zint;
  f.motzad = f.motzdg = f.motzdd = f.motzag;
  f.motxag = 21000 * r.epsx - 20400 * r.xint;
  f.motxad = f.motxag;
  f.motxrg = (-21000 * r.epsx + 20400 * r.xint) * (-1);
  f.motxrd = f.motxrg;

  // Heading loop, as in the start run: leaves dx within [-50, 50].
  headingLoop(f, r);

  // Vertical engines: pushed up when sinking faster than the limit, held
  // back when climbing faster.
  for (nav::Real* m : {&f.motzag, &f.motzad, &f.motzdg, &f.motzdd}) {
    if (*m < 0) *m = 0;
    if (f.vz < -r.vmax) *m = *m + 3000;
    if (f.vz < -1.5 * r.vmax) *m = *m + 27000;
    if (*m > 30000) *m = 30000;
    if (f.vz > r.vmax) *m = *m - 3000;
    if (f.vz > 1.5 * r.vmax) *m = *m - 27000;
    if (*m < 0) *m = 0;
  }

  // Forward pair: cut back above the horizontal limit.
  for (auto [m, s] : {std::pair{&f.motxag, +1}, std::pair{&f.motxad, -1}}) {
    if (*m > 30000) *m = 30000;
    if (f.vx > r.vmaxx) *m = *m - 3000;
    if (f.vx > 2 * r.vmaxx) *m = *m - 30000;
    turnTrims(*m, r, f.vrz, s);
    if (*m < 0) *m = 0;
  }

  // Reverse pair: off while moving forward at all, full above twice the
  // limit. The first test is written as the negation of 0 x vmaxx > vx.
  for (auto [m, s] : {std::pair{&f.motxrg, -1}, std::pair{&f.motxrd, +1}}) {
    if (*m > 30000) *m = 30000;
    if (!(0 * r.vmaxx > f.vx)) *m = *m - 30000;
    if (f.vx > 2 * r.vmaxx) *m = 30000;
    turnTrims(*m, r, f.vrz, s);
    if (*m < 0) *m = 0;
  }

  // Cuts: too light (exactly 3279 kg keeps the engines), or a leg that ends at its altitude.
  if (f.mas < 3279) cutAllEngines(f);
  if (endsOn(row, LegEnd::AtAltitude)) f.motxag = f.motxad = f.motxrg = f.motxrd = 0;
}

}  // namespace navsim
