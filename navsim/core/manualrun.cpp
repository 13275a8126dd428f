// The "copie manuelle" run: the previous flight continued under the user's
// hand. No regulation, no flight plan, no boards: the engine commands change
// only while the cursor rests on one of the control squares painted on the
// panel. Position, attitude, speeds, commands and the total mass are taken
// over from whatever run came before; only the clock, the two propellant
// masses and the run's own quantities start afresh.

#include <cmath>
#include <string>

#include "navsim/core/dynamics.h"
#include "navsim/core/panel.h"
#include "navsim/core/readouts.h"
#include "navsim/core/stages.h"

namespace navsim {
namespace {

using nav::roundEven;

void setUp(TForm1& f, Run& r) {
  r.xabsref = r.yabsref = r.tref = 0;  // no reference zone: readouts from the origin
  f.t = 0;
  setCycleAndDragAreas(r);
  r.nbrdt = 0;
  bindRunFiles(f);
  openLog(f);
  storeBasePoint(r);
  paintBackground(f, PanelColours{nav::clBlack, nav::clYellow, nav::clGreen});
  for (int i = 0; i < 8; ++i) f.enggo[i].assign("eng" + std::to_string(i + 1) + "go.txt");  // bound, never opened
  r.vejgaz = 1.0;
  // A text that is not a number ends the click here, with the log already
  // truncated and the background painted.
  f.mascomb = f.readEdit(kEditOxidiser);
  f.mascarb = f.readEdit(kEditFuel);
  show(f, kMemoOxidiser, f.readout("", f.mascomb, "kg"));
  show(f, kMemoFuel, f.readout("", f.mascarb, "kg"));
  r.t0 = f.host->tick();  // no wait for a whole second
  r.tmax = 16200;
  r.motzaganc = r.motzadanc = r.motzdganc = r.motzddanc = 0;
  // mas is not recomputed from the propellant masses: it goes on from the
  // previous run.
}

// One part in 15.91 of the propellant used is fuel, the rest oxidiser; the
// total mass goes down by what was used.
void consumeMass(TForm1& f, Run& r) {
  r.consomdt = propellantUsed(f, 1.05 * r.vejgaz, r.dt);
  f.mascarb = f.mascarb - r.consomdt * 1.0 / 15.91;
  f.mascomb = f.mascomb - 0.9371464487743557 * r.consomdt;
  f.mas = f.mas - r.consomdt;
}

// Below the dry mass every engine stops; at exactly 3663 kg they run on.
void propellantCut(TForm1& f) {
  if (f.mas < 3663) cutAllEngines(f);
}

// Change of each vertical command since it was saved before the previous
// cycle's control squares; the change bars show it.
void verticalChanges(TForm1& f, Run& r) {
  r.motzagmoy = f.motzag - r.motzaganc;
  r.motzadmoy = f.motzad - r.motzadanc;
  r.motzdgmoy = f.motzdg - r.motzdganc;
  r.motzddmoy = f.motzdd - r.motzddanc;
}

void saveVerticals(TForm1& f, Run& r) {
  r.motzaganc = f.motzag;
  r.motzadanc = f.motzad;
  r.motzdganc = f.motzdg;
  r.motzddanc = f.motzdd;
}

// Eight bars on the baseline y = 800: the vertical engines in the order
// motzag, motzad, motzdg, motzdd, the reverse pair always red, the forward
// pair yellow (with bars magnified ten times below 1500 N) when it differs by
// more than 1 N. Leaves the brush yellow.
void drawEngineBarsManual(TForm1& f) {
  Painter d(f.host->canvas());
  d.brush(nav::clRed);
  d.rect(70, barTop(f.motzag), 170, 800);
  d.rect(240, barTop(f.motzad), 340, 800);
  d.rect(410, barTop(f.motzdg), 510, 800);
  d.rect(580, barTop(f.motzdd), 680, 800);
  d.rect(1090, barTop(f.motxrg), 1190, 800);
  d.rect(1260, barTop(f.motxrd), 1360, 800);
  const bool differential = std::fabs(f.motxag - f.motxad) > 1.0;
  if (differential) d.brush(nav::clYellow);
  d.rect(750, barTop(f.motxag), 850, 800);
  d.rect(920, barTop(f.motxad), 1020, 800);
  d.brush(nav::clYellow);
  if (differential && f.motxag < 1500) d.rect(750, barTopMagnified(f.motxag), 850, 800);
  if (differential && f.motxad < 1500) d.rect(920, barTopMagnified(f.motxad), 1020, 800);
}

// Above each vertical bar, from y = 700, the change of its command over the
// previous cycle: 50000 pixels at full scale, so a rise of 75 N is 125 pixels,
// a fall reaches down, and a rise of 90 N or more is not drawn. In the yellow
// left by the engine bars.
void drawChangeBars(TForm1& f, Run& r) {
  Painter d(f.host->canvas());
  const struct {
    double change;
    int32_t x1, x2;
  } bars[4] = {{r.motzagmoy, 120, 170}, {r.motzadmoy, 290, 340}, {r.motzdgmoy, 460, 510}, {r.motzddmoy, 630, 680}};
  for (const auto& b : bars) {
    const nav::Real h = b.change / 30000 * 50000;
    if (h < 150) d.rect(b.x1, roundEven(700 - h), b.x2, 700);
  }
}

void limitCommands(TForm1& f) {
  for (nav::Real TForm1::*m : kEngines) clamp(f.*m, 0, kFullThrust);
}

void massReadouts(TForm1& f) {
  show(f, kMemoOxidiser, f.readout("", f.mascomb, "kg"));
  show(f, kMemoFuel, f.readout("", f.mascarb, "kg"));
}

// The older dynamics: roll and pitch under the full weight (pitch lever 1),
// the local speeds turned against the heading change, no felt accelerations,
// no position limit, no heading correction, and a plain ground at z <= 0
// after the altitude has moved.
void dynamicsManual(TForm1& f, Run& r) {
  const double dt = r.dt;
  weightLightening(f, r);
  integrateSpeeds(f, r, r.vargas);
  rollPitchRates(f, r, 1.0, 1.0);
  yawRate(f, r);
  turnSpeeds(f, r, -1);  // the opposite way to the start run
  f.x = f.x + f.vx * dt;
  f.y = f.y + f.vy * dt;
  f.z = f.z + f.vz * dt;
  moveAngles(f, r);
  moveOverGround(f, r);
  r.vzanc = f.vz;
  plainGroundContact(f);
}

// Heading within about half a turn either side of north, in the state itself;
// the bar's right edge at 1200 for north. The brush is blue from the attitude
// indicator.
void drawCompassManual(TForm1& f) {
  reduceTurns(f.rz, 3.1415926535, -3.1415926535);
  Painter d(f.host->canvas());
  d.rect(1050, 250, 1200 + roundEven(150 * f.rz / 3.1415926535), 350);
}

// Memo7 and rzobj: the bearing back to the base point, without heading
// correction. Within 1 m of the base point's north coordinate it snaps to
// east or west, within 1 m on both axes to north.
void homeBearing(TForm1& f, Run& r) {
  f.memoN(kMemoObjective).clear();
  if (std::fabs(f.xabs) > 1.0) {
    r.rzobj = std::atan(f.yabs / f.xabs);
    if (f.xabs > 0) r.rzobj = r.rzobj - 3.1415926535;
  } else if (std::fabs(f.yabs) < 1.0) {
    r.rzobj = 0;
  } else if (f.yabs > 0) {
    r.rzobj = -1.57079632675;
  } else {
    r.rzobj = 1.57079632675;
  }
  while (r.rzobj < 0) r.rzobj = r.rzobj + 6.283185307;
  const Readout line = f.readout("objectif(degre)(°) = ", r.rzobj * 180 / 3.1415926535);
  nav::fpCheck(line.v1);
  f.memoN(kMemoObjective).add(line);
}

// Memo9, Memo10 and Memo11 keep whatever they showed.
void readouts(TForm1& f, Run& r) {
  show(f, kMemoAltitude, f.readout("Hauteur(m) = ", f.z));
  show(f, kMemoNorth, f.readout("Avancement Nord(m) = ", f.xabs));
  show(f, kMemoEast, f.readout("Avancement Est(m) = ", f.yabs));
  show(f, kMemoForwardSpeed, f.readout("vitesse locale x (km/h) = ", 3.6 * f.vx));
  show(f, kMemoSideSpeed, f.readout("vitesse locale y (km/h) = ", 3.6 * f.vy));
  r.rza = f.rz > 0 ? double(f.rz) : 6.2831852 + f.rz;  // 6.2831852 here, not 6.283185307
  show(f, kMemoCompass, f.readout("compas (degre)(°) = ", r.rza * 180 / 3.1415926535));
  show(f, kMemoVerticalSpeed, f.readout("vitesse vertiale (km/h) = ", 3.6 * f.vz));
  homeBearing(f, r);
  show(f, kMemoMass, f.readout("", f.mas));
}

// One cycle. The stop zone sees the cursor read in the previous cycle, the
// control squares the one read in this cycle; the change bars compare the
// vertical commands with those saved before the previous cycle's squares;
// the dynamics use the commands as the squares and the limits left them, and
// those commands are burnt and written to the engine files in the next cycle.
void cycle(TForm1& f, Run& r) {
  f.t = f.t + r.dt;
  consumeMass(f, r);
  propellantCut(f);
  verticalChanges(f, r);
  pace(f, r);
  writeEngineFiles(f, r, /*boards=*/false);
  stopZone(f, r);
  atmosphere(f, r, /*trace=*/false);
  readCursor(f, r);
  drawBarFrames(f);
  saveVerticals(f, r);
  controlSquares(f, r);
  drawEngineBarsManual(f);
  drawChangeBars(f, r);
  limitCommands(f);
  massReadouts(f);
  r.nbrdt = r.nbrdt + 1;
  if (r.nbrdt == 300) recordPosition(f, r);
  referenceReadouts(f, r);
  dynamicsManual(f, r);
  drawAttitude(f, r);
  drawCompassManual(f);
  readouts(f, r);
  descentWarning(f, r);
}

}  // namespace

// The log stays open when the run ends, every record already on disk; the
// conversion command or the next run closes it.
const RunProgram& manualRunProgram() {
  static const RunProgram program{RunKind::Manual, setUp, cycle};
  return program;
}

void TForm1::Button3Click() { fly(*this, RunKind::Manual); }

}  // namespace navsim
