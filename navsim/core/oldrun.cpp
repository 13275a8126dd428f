// The old-regulation run ("vieille regulation"): continues the previous
// flight from the simulator state as it was left, under the older autopilot,
// with its own consumption, dynamics, console line and readouts. It drives no
// board and keeps no trajectory log or position file.

#include <cmath>

#include "common/textforms.h"
#include "navsim/core/dynamics.h"
#include "navsim/core/guidance.h"
#include "navsim/core/oldregulation.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/stages.h"

namespace navsim {
namespace {

// Flies on from the state the previous run left: only the time starts again.
// No edit box is read, no file bound or opened, no whole second waited for.
void setUp(TForm1& f, Run& r) {
  setCycleAndDragAreas(r);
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
  if (!f.host->wantsConsole()) return;
  f.host->consoleLine("xabs(m) = " + formatFixed(f.xabs, 10, 3) + "yabs(m) = " + formatFixed(f.yabs, 10, 3) +
                      "z(m) = " + formatFixed(f.z, 10, 3) + "lacet(deg) = " + formatFixed(lacet, 10, 3));
}

// The start run's dynamics with the weight unlightened in roll and pitch,
// the altitude moved before the contact, no position limit, and a plain ground
// contact at and below zero without water or landing area.
void oldDynamics(TForm1& f, Run& r) {
  const double dt = r.dt;
  weightLightening(f, r);
  integrateSpeeds(f, r, r.vargas);
  consolePosition(f);
  rollPitchRates(f, r, 1.0, 2.0);
  yawRate(f, r);
  feltAccelerations(f, r);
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
  plainGroundContact(f);
}

void readouts(TForm1& f, Run& r) {
  show(f, kMemoAltitude, f.readout("Hauteur(m) = ", f.z));
  show(f, kMemoNorth, f.readout("Avancement x(m) = ", f.xabs));
  show(f, kMemoEast, f.readout("Avancement y(m) = ", f.yabs));
  show(f, kMemoForwardSpeed, f.readout("vitesse totale (km/h) = ", std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6));
  show(f, kMemoCompass, f.readout("compas (degre)(°) = ", f.rz * 180 / 3.1415926535));
  show(f, kMemoVerticalSpeed, f.readout("vitesse vertiale (km/h) = ", 3.6 * f.vz));
  objectiveHeading(f, r);
  show(f, kMemoMass, f.readout("", f.mas, "kg"));
  show(f, kMemoVerticalAcceleration, f.readout("", r.gz, "m/s2"));
  show(f, kMemoHorizontalAcceleration, f.readout("", r.glat, "m/s2"));
  show(f, kMemoLeg, std::to_string(f.ivoy));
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
  drawBarFrames(f);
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

const RunProgram& oldRunProgram() {
  static const RunProgram program{RunKind::Old, setUp, cycle};
  return program;
}

void TForm1::Button2Click() { fly(*this, RunKind::Old); }

}  // namespace navsim
