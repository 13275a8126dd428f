// The start run's autopilot: altitude, distance and heading loops, then the
// engine limits and cut-offs. It sees the state the previous cycle's dynamics
// left, and the objective heading the previous cycle's readouts computed.

#include "navsim/core/regulation.h"

#include <cmath>
#include <cstring>

#include "navsim/core/guidance.h"
#include "navsim/core/stages.h"

namespace navsim {

// Altitude loop: incremental below 13 m/s of vertical limit, integral above.
void altitudeLoop(TForm1& f, Run& r, const double* row) {
  r.epsz = row[kPlanAltitude] - f.z;
  clamp(r.epsz, -r.epszmax, r.epszmax);
  r.zint = r.zint + 2.4 * r.epsz;
  clamp(r.zint, 0, 300 * r.epszmax);
  if (r.vmax < 13.0) {
    r.zreganc = r.zreg;
    if (f.vz > 0) r.zreg = r.zreganc - 1;
    if (f.vz < 0) r.zreg = r.zreganc + 1;
    if (r.epsz > 0) r.zreg = r.zreg + 1;
    if (r.epsz < 0) r.zreg = r.zreg - 1;
    if (f.vz < -5.0) r.zreg = r.zreganc + 30;
    if (f.vz > 5.0) r.zreg = r.zreganc - 30;
    r.zint = 0;
  } else {
    // The integral runs backwards while the vehicle moves toward the target
    // faster than the limit.
    if ((r.epsz > 0 && f.vz > r.vmax) || (r.epsz < 0 && f.vz < -r.vmax)) r.zint = r.zint - 4.8 * r.epsz;
    r.zreg = r.zint;
  }
}

// Distance loop. The incremental mode adds its steps to the running xreg.
void distanceLoop(TForm1& f, Run& r, const double* row) {
  const nav::Real dn = row[kPlanNorth] - f.xabs;
  const nav::Real de = row[kPlanEast] - f.yabs;
  r.epsx = std::sqrt(dn * dn + de * de);
  if (r.epsx > r.epsxmax) r.epsx = r.epsxmax;
  r.xint = r.xint + 2.4 * r.epsx;
  clamp(r.xint, -300 * r.epsxmax, 300 * r.epsxmax);
  if (r.vmaxx < 13.0) {
    if (f.vx > 0) r.xreg = r.xreg - 1;
    if (f.vx < 0) r.xreg = r.xreg + 1;
    if (f.vx > 5.0) r.xreg = r.xreg - 30;
    if (f.vx < -5.0) r.xreg = r.xreg + 30;
    if (r.epsx > 0) r.xreg = r.xreg + 1;
    r.xint = 0;
  } else {
    if (r.epsx > 0 && f.vx > r.vmaxx) r.xint = r.xint - 4.8 * r.epsx;
    r.xreg = r.xint;
  }
}

namespace {

// exp(x), the value kept in the run when the argument has the same bits as
// the last one. A finite result raises no fault, and is the same for the
// same argument; a result that overflowed is not kept, so that its fault is
// raised again.
double keptExp(Run& r, double x) {
  if (std::memcmp(&x, &r.expArg, sizeof x) == 0) return r.expValue;
  const double e = std::exp(x);
  if (std::isfinite(e)) {
    r.expArg = x;
    r.expValue = e;
  }
  return e;
}

}  // namespace

// Heading loop: a proportional-integral differential toward rzobj.
void headingLoop(TForm1& f, Run& r) {
  r.epsteta = r.rzobj - f.rz;
  if (r.epsteta > 3.14159265355) r.epsteta = r.epsteta - 6.283185307;
  if (r.epsteta < -3.14159265355) r.epsteta = r.epsteta + 6.283185307;
  if (std::fabs(r.epsteta) < 0.017453292519444445) r.vmaxteta = r.vmaxteta / 12;
  clamp(r.epsteta, -r.epstetamax, r.epstetamax);
  r.tint = r.tint + (1 - keptExp(r, -r.dt / 0.14)) * r.epsteta;
  clamp(r.tint, -r.epstetamax / 300, r.epstetamax / 300);
  r.dx = -105000 * r.epsteta + 102000 * r.tint;
  clamp(r.dx, -50, 50);
}

void regulate(TForm1& f, Run& r) {
  const double* row = currentLeg(f);
  altitudeLoop(f, r, row);
  distanceLoop(f, r, row);

  // Vertical commands with a one-second dither and the trims.
  f.motzag = r.zreg;
  if (f.t - std::trunc(f.t) < 0.5)
    f.motzag = f.motzag + 100;
  else
    f.motzag = f.motzag - 100;
  f.motzad = f.motzag - r.witsel1;
  f.motzdg = f.motzag - r.witsel2 * 0;
  f.motzdd = f.motzag - r.witsel3;

  // Forward and reverse demands; a demand not set keeps its value.
  if (r.xreg > 0) {
    r.motxagdem = r.xreg;
    r.motxaddem = r.xreg;
  }
  if (r.motxagdem > 28000) r.motxagdem = 28000;
  if (r.motxaddem > 28000) r.motxaddem = 28000;
  if (r.xreg < 0) {
    r.motxrgdem = -r.xreg;
    r.motxrddem = -r.xreg;
  }

  headingLoop(f, r);

  // Vertical limits.
  for (int i = 0; i < kVerticalEngines; ++i) clamp(f.*kEngines[i], 0, kFullThrust);

  // Heading law of the leg: the differential above on heading legs, a
  // small dead band elsewhere.
  if (!endsOn(row, LegEnd::OnHeading)) {
    r.dx = 0;
    const nav::Real d = r.epsteta * 180 / 3.1416;
    if (d > 2.0) r.dx = -5;
    if (d < -2.0) r.dx = 5;
  }

  // Horizontal commands: the differential on one forward engine, held back
  // while the yaw rate is over its limit.
  f.motxag = r.dx < 0 ? r.motxagdem + std::fabs(r.dx) : double(r.motxagdem);
  if (f.vrz > r.vmaxteta) f.motxag = r.motxagdem - 30;
  if (f.motxag < 0) f.motxag = 0;
  f.motxad = r.dx > 0 ? r.motxaddem + std::fabs(r.dx) : double(r.motxaddem);
  if (f.vrz < -r.vmaxteta) f.motxad = r.motxaddem - 30;
  if (f.motxad < 0) f.motxad = 0;
  f.motxrg = r.motxrgdem;
  f.motxrd = r.motxrddem;
  for (nav::Real* m : {&f.motxrg, &f.motxrd}) clamp(*m, 0, 30000);

  // Cut-offs: propellant exhausted, or below the ground.
  if (f.mascomb < 0 || f.mascarb < 0) cutAllEngines(f);
  if (f.z < -0.0001) cutAllEngines(f);
}

}  // namespace navsim
