// The old-regulation run ("vieille regulation"): continues the previous
// flight from the simulator state as it was left, under the older autopilot,
// with its own consumption, dynamics, console line and readouts. It drives no
// board and keeps no trajectory log or position file.

#include <cmath>
#include <utility>

#include "common/textforms.h"
#include "navsim/core/dynamics.h"
#include "navsim/core/oldregulation.h"
#include "navsim/core/regulation.h"
#include "navsim/core/run.h"

namespace navsim {
namespace {

// If a > hi then a := hi; then, if a < lo then a := lo.
inline void clamp(nav::Real& a, double lo, double hi) {
  if (a > hi) a = hi;
  if (a < lo) a = lo;
}

// Steps 4 to 6 of a horizontal engine: the yaw differential and the yaw-rate
// trims. `s` is +1 for the engines held back by a positive differential and a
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
  const double* row = f.voyage[legRow(f)];

  // Z. Altitude loop; the vertical limit drops to a quarter near the target.
  r.epsz = row[3] - f.z;
  if (60 * r.vmax > std::fabs(r.epsz)) r.vmax = r.vmax / 12 * 3;
  clamp(r.epsz, -r.epszmax, r.epszmax);
  r.zint = (1 - std::exp(r.dt / -0.14)) * r.epsz + r.zint;
  clamp(r.zint, -r.epszmax / 300, r.epszmax / 300);

  // X. Distance loop; the horizontal limit drops to a twelfth near the waypoint.
  const nav::Real dn = row[1] - f.xabs;
  const nav::Real de = row[2] - f.yabs;
  r.epsx = std::sqrt(dn * dn + de * de);
  if (60 * r.vmaxx > std::fabs(r.epsx)) r.vmaxx = r.vmaxx / 12;
  clamp(r.epsx, -r.epsxmax, r.epsxmax);
  r.xint = (1 - std::exp(r.dt / -0.14)) * r.epsx + r.xint;
  clamp(r.xint, -r.epsxmax / 300, r.epsxmax / 300);

  // E. Base commands. The reverse pair starts from the forward pair's value
  // (the two sign changes cancel); only group R tells them apart.
  f.motzag = 10500 * r.epsz - 10200 * r.zint;
  f.motzad = f.motzdg = f.motzdd = f.motzag;
  f.motxag = 21000 * r.epsx - 20400 * r.xint;
  f.motxad = f.motxag;
  f.motxrg = (-21000 * r.epsx + 20400 * r.xint) * (-1);
  f.motxrd = f.motxrg;

  // H. Heading loop, as in the start run: leaves dx within [-50, 50].
  headingLoop(f, r);

  // V. Vertical engines: pushed up when sinking faster than the limit, held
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

  // F. Forward pair: cut back above the horizontal limit.
  for (auto [m, s] : {std::pair{&f.motxag, +1}, std::pair{&f.motxad, -1}}) {
    if (*m > 30000) *m = 30000;
    if (f.vx > r.vmaxx) *m = *m - 3000;
    if (f.vx > 2 * r.vmaxx) *m = *m - 30000;
    turnTrims(*m, r, f.vrz, s);
    if (*m < 0) *m = 0;
  }

  // R. Reverse pair: off while moving forward at all, full above twice the
  // limit. The first test is written as the negation of 0 x vmaxx > vx.
  for (auto [m, s] : {std::pair{&f.motxrg, -1}, std::pair{&f.motxrd, +1}}) {
    if (*m > 30000) *m = 30000;
    if (!(0 * r.vmaxx > f.vx)) *m = *m - 30000;
    if (f.vx > 2 * r.vmaxx) *m = 30000;
    turnTrims(*m, r, f.vrz, s);
    if (*m < 0) *m = 0;
  }

  // C. Cuts: too light (exactly 3279 kg keeps the engines), or an altitude leg.
  if (f.mas < 3279) {
    f.motzag = f.motzad = f.motzdg = f.motzdd = 0;
    f.motxag = f.motxad = f.motxrg = f.motxrd = 0;
  }
  if (row[8] == 3) f.motxag = f.motxad = f.motxrg = f.motxrd = 0;
}

namespace {

// Flies on from the state the previous run left: only the time starts again.
// No edit box is read, no file bound or opened, no whole second waited for.
void setUp(TForm1& f, Run& r) {
  r.dt = 0.2;
  r.sx = 4;
  r.sy = 10;
  r.sz = 10;
  // A yellow horizon line over a blue lower half.
  paintBackground(f, PanelColours{.horizonPen = nav::clYellow, .lowerBrush = nav::clBlue});
  r.vejgaz = 0.8;
  r.pourairliq = 0;
  r.t0 = f.host->tick();
  r.tmax = 10800;
  r.xint = r.zint = r.tint = 0;
  r.epszmax = 100;
  r.epsxmax = 100;
  r.epstetamax = 3.1415926535;
  r.ttop = 0;
  r.vzanc = r.rzobj = r.corvit = 0;
  f.t = 0;
  // A leg index that no start run left (0 at program start, or carried past
  // the plan) is brought to the nearest row of the plan.
  f.ivoy = legRow(f);
}

// The mass alone goes down by the propellant used; the two tanks stay as
// they are.
void consumeMass(TForm1& f, Run& r) {
  r.consomdt = propellantUsed(f, 1.05 * r.vejgaz, r.dt);
  f.mas = f.mas - (1.0 + r.pourairliq) * r.consomdt;
}

// Fixed squares and engine bars, yellow where the start run has orange, with
// the second and third vertical bars traded.
void drawPanel(TForm1& f) {
  drawFixedSquares(f, nav::clYellow);
  drawEngineBars(f, nav::clYellow, /*tradedBars=*/true);
}

// After the bars and after the cuts: raises motxad even when the engines were
// cut.
void lateDifferential(TForm1& f, Run& r) {
  if (r.dx > 0) f.motxad = f.motxad + r.dx;
}

// The position line of the console, with the values before this cycle's moves.
void consolePosition(TForm1& f) {
  using nav::formatFixed;
  const nav::Real lacet = f.rz * 180 / 3.1416;
  nav::fpCheck();
  f.host->consoleLine("xabs(m) = " + formatFixed(f.xabs, 10, 3) + "yabs(m) = " + formatFixed(f.yabs, 10, 3) +
                      "z(m) = " + formatFixed(f.z, 10, 3) + "lacet(deg) = " + formatFixed(lacet, 10, 3));
}

// The start run's dynamics with the weight unlightened in roll and pitch,
// the altitude moved before the contact, no position limit, and a plain ground
// contact at and below zero without water or landing area.
void oldDynamics(TForm1& f, Run& r) {
  const double dt = r.dt;
  r.vargas = (f.vx * f.vx + f.vy * f.vy) / ((6500000 + f.z) * 9.81);
  integrateSpeeds(f, r, r.vargas);
  consolePosition(f);
  f.vrx = f.vrx + ((f.motzad - f.motzag + f.motzdd - f.motzdg) * 1.0 - std::sin(f.rx) * (9.81 * f.mas) * 1.0) *
                      dt / (0.7 * f.mas * 0.7);
  f.vry = f.vry + ((f.motzag * 2.0 + f.motzad * 2.0 - f.motzdg * 2.0 - f.motzdd * 2.0) -
                   std::sin(f.ry) * (9.81 * f.mas) * 2.0) *
                      dt / (f.mas * 1.5 * 1.5);
  yawAndFeltAccelerations(f, r);
  turnSpeeds(f, r, +1);
  f.x = f.x + f.vx * dt;
  f.y = f.y + f.vy * dt;
  f.z = f.z + f.vz * dt;
  moveAngles(f, r);
  moveOverGround(f, r);
  headingCorrection(f, r);
  // Saved before the contact: vzanc keeps the speed of arrival on the ground,
  // which the descent warning of this cycle sees.
  r.vzanc = f.vz;
  r.vxanc = f.vx;
  r.vyanc = f.vy;
  if (f.z <= 0) {
    f.z = 0;
    f.vz = 0;
    f.vx = 0;
    f.vy = 0;
    f.vrz = 0;
  }
}

void readouts(TForm1& f, Run& r) {
  show(f, 1, "Hauteur(m) = " + f.real(f.z));
  show(f, 2, "Avancement x(m) = " + f.real(f.xabs));
  show(f, 3, "Avancement y(m) = " + f.real(f.yabs));
  show(f, 4, "vitesse totale (km/h) = " + f.real(std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6));
  show(f, 5, "compas (degre)(°) = " + f.real(f.rz * 180 / 3.1415926535));
  show(f, 6, "vitesse vertiale (km/h) = " + f.real(3.6 * f.vz));
  objectiveHeading(f, r);
  show(f, 8, f.real(f.mas) + "kg");
  show(f, 10, f.real(r.gz) + "m/s2");
  show(f, 9, f.real(r.glat) + "m/s2");
  show(f, 11, std::to_string(f.ivoy));
}

// The altitude leg ends on the square of the altitude difference against the
// capture distance.
void navigateLegs(TForm1& f, Run& r) {
  Painter(f.host->canvas()).brush(nav::clRed);
  legNavigation(f, r, /*squaredAltitude=*/true);
}

// One cycle. As in the start run, each step works on what the steps before it
// left: the regulation sees the previous cycle's dynamics and objective
// heading, the stop zone the previous cycle's cursor, the dynamics the
// commands just set (with the late differential), and those commands are
// burnt and written to the engine files in the next cycle.
void cycle(TForm1& f, Run& r) {
  f.t = f.t + r.dt;
  consumeMass(f, r);
  pace(f, r);
  writeEngineFiles(f, r, /*boards=*/false);
  legLimits(f, r);
  stopZone(f, r);
  atmosphere(f, r, /*trace=*/false);
  readCursor(f, r);
  drawBarFrames(f, r);
  oldRegulation(f, r);
  drawPanel(f);
  lateDifferential(f, r);
  airbrakeZone(f, r);
  nextLegZone(f, r);
  oldDynamics(f, r);
  drawAttitude(f, r);
  drawCompass(f, r);
  readouts(f, r);
  navigateLegs(f, r);
  descentWarning(f, r);
}

}  // namespace

void TForm1::Button2Click() {
  fly(*this, setUp, cycle);
}

}  // namespace navsim
