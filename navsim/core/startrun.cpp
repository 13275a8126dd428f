// The "start" run: a new flight from the edit boxes, paced to real time, for
// up to 10800 simulated seconds under the autopilot.

#include "navsim/core/startrun.h"

#include <cmath>

#include "navsim/core/dynamics.h"
#include "navsim/core/guidance.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/regulation.h"
#include "navsim/core/stages.h"

namespace navsim {

void startRunSetUp(TForm1& f, Run& r) {
  r.cardsonoff = true;
  r.mas0 = 3663;
  storeBasePoint(r);
  f.x = f.y = f.z = f.rx = f.ry = f.rz = f.t = 0;
  r.xabsref = r.yabsref = r.tref = 0;
  f.ivoy = 1;
  for (int i = 0; i < kEngineCount; ++i) f.*kEngines[i] = i < kVerticalEngines ? kFullThrust : 0;
  f.vx = f.vy = f.vz = f.vrx = f.vry = f.vrz = 0;
  // The last-record position starts at 0, not at the typed position: the
  // first record places the vehicle relative to the base point.
  f.xabs = f.x;
  f.yabs = f.y;
  r.xabsanc = f.xabs;
  r.yabsanc = f.yabs;
  r.epszmax = 100;
  r.epsxmax = 100;
  r.epstetamax = 3.1415926535;
  r.witsel1 = 108.864;
  r.witsel2 = 0;
  r.witsel3 = 108.864;
  r.vzanc = r.corvit = 0;
  setCycleAndDragAreas(r);
  r.nbrdt = 0;

  // The initial conditions, in this order; a text that is not a number ends
  // the click here, before any file is touched.
  f.xabs = f.readEdit(kEditNorth);
  f.yabs = f.readEdit(kEditEast);
  f.z = f.readEdit(kEditAltitude);
  f.vz = f.readEdit(kEditVerticalSpeed) / 3.6;
  f.mascomb = f.readEdit(kEditOxidiser);
  f.mascarb = f.readEdit(kEditFuel);
  f.mas = f.mascomb + f.mascarb + r.mas0;
  const nav::Real total = (f.readEdit(kEditSpeed) + 0.1) / 3.6;  // typed total speed, plus 0.1 km/h
  f.vx = std::sqrt(total * total - f.vz * f.vz);
  f.rz = f.readEdit(kEditHeading) * 3.1415926 / 180;
  // Nothing to steer along: the run goes on as before, and the window says why
  // the vehicle does not rise.
  if (planLegCount(f) == 0) f.host->status(kNoPlanNote);

  r.rzobj = 0;
  paintBackground(f, PanelColours{});
  bindRunFiles(f);
  openLog(f);
  r.vejgaz = 0.8;
  alignStart(f, r);
  r.tmax = 10800;
}

namespace {

// One part in 63.7991 of the propellant used is fuel, the rest oxidiser.
void consumeMass(TForm1& f, Run& r) {
  r.consomdt = propellantUsed(f, 1.0156742023006595 * r.vejgaz, r.dt);
  f.mascarb = f.mascarb - r.consomdt * 1.0 / 63.7991;
  f.mascomb = f.mascomb - 0.9843257976993406 * r.consomdt;
  f.mas = r.mas0 + f.mascarb + f.mascomb;
}

// Fixed squares, engine bars, airbrake and next-leg zones.
void drawPanel(TForm1& f, Run& r) {
  drawFixedSquares(f, nav::clOrange);
  drawEngineBars(f, nav::clOrange, /*tradedBars=*/false);
  airbrakeZone(f, r);
  nextLegZone(f, r);
}

void readouts(TForm1& f, Run& r) {
  show(f, kMemoAltitude, f.readout("Hauteur(m) = ", f.z));
  show(f, kMemoNorth, f.readout("Avancement Nord(m) = ", f.xabs));
  show(f, kMemoEast, f.readout("Avancement Est(m) = ", f.yabs));
  show(f, kMemoForwardSpeed, f.readout("vitesse x local (km/h) = ", 3.6 * f.vx));
  show(f, kMemoSideSpeed, f.readout("vitesse y local (km/h) = ", 3.6 * f.vy));
  show(f, kMemoCompass, f.readout("compas (degre)(°) = ", f.rz * 180 / 3.1415926535));
  show(f, kMemoVerticalSpeed, f.readout("vitesse vertiale (km/h) = ", 3.6 * f.vz));
  objectiveHeading(f, r);
  show(f, kMemoMass, f.readout("", f.mas, "kg"));
  show(f, kMemoOxidiser, f.readout("", f.mascomb, "kg"));
  show(f, kMemoFuel, f.readout("", f.mascarb, "kg"));
  referenceZone(f, r);
  referenceReadouts(f, r);
  show(f, kMemoVerticalAcceleration, f.readout("", r.gz, "m/s2"));
  show(f, kMemoHorizontalAcceleration, f.readout("", r.glat, "m/s2"));
  show(f, kMemoLeg, std::to_string(f.ivoy));
  legNavigation(f, r, /*squaredAltitude=*/false);
}

}  // namespace

// One cycle. Each stage works on what the stages before it left: stages up to
// the regulation see the previous cycle's dynamics, the stop zone sees the
// cursor read in the previous cycle, the dynamics use the commands the
// regulation has just set, and those commands are burnt, written to the
// engine files and sent to the boards in the next cycle.
void startRunCycle(TForm1& f, Run& r) {
  f.test = 0;
  f.t = f.t + r.dt;
  r.cardsonoff = !r.cardsonoff;
  consumeMass(f, r);
  pace(f, r);
  writeEngineFiles(f, r, /*boards=*/true);
  r.nbrdt = r.nbrdt + 1;
  if (r.nbrdt == 300 && f.test != 1) recordPosition(f, r);
  legLimits(f, r);
  stopZone(f, r);
  atmosphere(f, r, /*trace=*/true);
  readCursor(f, r);
  drawBarFrames(f);
  regulate(f, r);
  drawPanel(f, r);
  dynamics(f, r);
  drawAttitude(f, r);
  drawCompass(f, r);
  readouts(f, r);
  descentWarning(f, r);
}

namespace {
// The trajectory log is closed once the run has ended without a fault.
void closeLog(TForm1& f) { f.trajectoire.close(); }
}  // namespace

const RunProgram& startRunProgram() {
  static const RunProgram program{RunKind::Start, startRunSetUp, startRunCycle, closeLog};
  return program;
}

void TForm1::Button1Click() { fly(*this, RunKind::Start); }

}  // namespace navsim
