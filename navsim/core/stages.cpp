// Stages the runs share: the run frame, pacing, engine files and boards,
// position record, leg limits, stop zone, atmosphere, cursor.

#include "navsim/core/stages.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "common/textforms.h"
#include "navsim/core/observer.h"
#include "navsim/core/startrun.h"
#include "navsim/core/geoposition.h"

namespace navsim {
namespace {

// The line of engine file i for command m: the command as a fraction of full
// thrust. Kept from the cycle before while the command has the same bits.
const std::string& engineLine(Run& r, int i, double m) {
  if (r.motline[i].empty() || std::memcmp(&m, &r.motcommand[i], sizeof m) != 0) {
    r.motline[i] = nav::formatFixed(m / 30000, 10, 3) + "\r\n";
    r.motcommand[i] = m;
  }
  return r.motline[i];
}

}  // namespace

void releaseEngineFiles(TForm1& f) {
  for (auto& m : f.mot) m.release();
}

// Reduces a heading by whole turns of 6.283185307 while it lies above `above`,
// then adds turns while it lies below `below`, one turn at a time as the
// readouts expect. A heading too large to be reduced that way in reasonable
// time (or not at all, once a turn is below its precision) is an invalid
// operation rather than a hang.
void reduceTurns(nav::Real& a, double above, double below) {
  if (std::fabs(a) > 6.283185307e7) {
    std::feraiseexcept(FE_INVALID);
    nav::fpCheck();
  }
  while (a > above) a = a - 6.283185307;
  while (a < below) a = a + 6.283185307;
}

void cutAllEngines(TForm1& f) {
  for (nav::Real TForm1::*m : kEngines) f.*m = 0;
}

void setCycleAndDragAreas(Run& r) {
  r.dt = 0.2;
  r.sx = 4;
  r.sy = 10;
  r.sz = 10;
}

void storeBasePoint(Run& r) {
  r.latitudedeg = 47.33;
  r.latitudemin = 0;
  r.latitudesec = 0;
  r.longitudedeg = -121.89;
  r.longitudemin = 0;
  r.longitudesec = 0;
}

void bindRunFiles(TForm1& f) {
  for (int i = 0; i < kEngineCount; ++i) f.mot[i].assign("mot" + std::to_string(i + 1) + ".txt");
  f.trajectoire.assign("trajectoire.txt");
  f.carte.assign("carte.txt");
}

// A log left open by an earlier run is closed first, so its text reaches the
// disk before the file is truncated for this run's own log.
void openLog(TForm1& f) {
  if (f.test != 1 && f.host->wantsPositionFiles()) f.trajectoire.rewrite();
  f.test = 0;
}

// Waits for a tick reading within the first 5 ms of a whole second. The tick
// is taken as an unsigned 32-bit counter, so this ends within about a second
// whatever its value, across its wrap-around too.
void alignStart(TForm1& f, Run& r) {
  RunHost& h = *f.host;
  r.t0 = h.tick();
  while (r.t0 % 1000 > 5) {
    h.idle(1000 - r.t0 % 1000);
    r.t0 = h.tick();
  }
}

// Cycle n (t = n x 0.2 s) goes on no earlier than t after the aligned start.
// The elapsed time is the 32-bit difference of two ticks, right across the
// tick's wrap-around. A late cycle does not wait. The run sleeps until the
// cycle is due rather than spinning.
void pace(TForm1& f, Run& r) {
  RunHost& h = *f.host;
  r.tvrai = h.tick();
  for (;;) {
    int32_t elapsed = static_cast<int32_t>(r.tvrai - r.t0);
    if (!(static_cast<double>(elapsed) / 1000 < f.t)) break;
    double missing = std::ceil(f.t * 1000 - elapsed);
    h.idle(missing >= 1 && missing < 1e6 ? static_cast<uint32_t>(missing) : 1);
    r.tvrai = h.tick();
  }
}

// The eight engine files, each holding its command as a fraction of full
// thrust; the boards (start run only) take board 0 in even cycles, board 1 in
// odd ones, in the order of the files they sit between. A host that wants no
// engine files gets the same fault checks and the boards alone.
void writeEngineFiles(TForm1& f, Run& r, bool boards) {
  Board& b = f.host->board();
  const bool files = f.host->wantsEngineFiles();
  const auto board0 = [&] {
    b.setCurrentDevice(0);
    b.openDevice(0);
    int32_t v1 = boardValue(f.motzag);
    nav::fpCheck();
    b.outputAnalogChannel(1, v1);
    int32_t v2 = boardValue(f.motxrg);
    nav::fpCheck();
    b.outputAnalogChannel(2, v2);
  };
  const auto board1 = [&] {
    b.setCurrentDevice(1);
    b.openDevice(1);
    int32_t v4 = boardValue(f.motxad);
    nav::fpCheck();
    b.outputAnalogChannel(4, v4);
  };
  if (!files) {
    // The checks of the eight files with the boards between them: the
    // checks of files 2 to 5, and of 7 and 8, follow one another with
    // nothing computed between them, so each group is one check.
    nav::fpCheck();
    if (boards && r.cardsonoff) board0();
    nav::fpCheck();
    if (boards && !r.cardsonoff) board1();
    nav::fpCheck();
    return;
  }
  for (int i = 0; i < kEngineCount; ++i) {
    const std::string& line = engineLine(r, i, f.*kEngines[i]);
    nav::fpCheck();
    f.mot[i].rewriteWhole(line);
    if (boards && i == 0 && r.cardsonoff) board0();
    if (boards && i == 5 && !r.cardsonoff) board1();
  }
}

namespace {

// The two lines of a position record in the trajectory log, flushed.
void writeLogRecord(TForm1& f, const Run& r, double speed, double vz36) {
  using nav::formatDefault;
  using nav::formatFixed;
  f.trajectoire.write("lat(deg,min,sec) : " + formatFixed(r.latitudedeg, 3, 3) + "," +
                      formatFixed(r.latitudemin, 2, 2) + "," + formatFixed(r.latitudesec, 7, 3) +
                      "long(deg,min,sec) :" + formatFixed(r.longitudedeg, 3, 3) + "," +
                      formatFixed(r.longitudemin, 2, 2) + "," + formatFixed(r.longitudesec, 7, 3) +
                      " z(m)= " + formatDefault(f.z) + "\r\n");
  f.trajectoire.write("v tot(km/h) = " + formatDefault(speed) + "vz (km/h) = " + formatDefault(vz36) +
                      " t(sec)= " + formatDefault(f.t) + "\r\n");
  f.trajectoire.flush();
}

}  // namespace

// Every 300 cycles: the geographic position to carte.txt (replaced whole) and
// two lines to the trajectory log (flushed, so nothing recorded is lost),
// where the host wants them; the stored position moves on either way.
void recordPosition(TForm1& f, Run& r) {
  using nav::formatDefault;
  r.latitude = (r.latitudemin / 60 + r.latitudedeg) + r.latitudesec / 3600;
  r.longitude = (r.longitudemin / 60 + r.longitudedeg) + r.longitudesec / 3600;
  movePosition(r.latitude, r.longitude, f.xabs - r.xabsanc, f.yabs - r.yabsanc);
  nav::Real speed = std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6;
  nav::fpCheck();
  const bool files = f.host->wantsPositionFiles();
  if (files)
    f.carte.replaceAtomically(formatDefault(r.latitude) + " " + formatDefault(r.longitude) + " " +
                              formatDefault(speed) + "\r\n");

  r.latitudedeg = nav::intPart(r.latitude);
  r.latitudemin = nav::intPart((r.latitude - r.latitudedeg) * 60);
  r.latitudesec = nav::intPart(((r.latitude - r.latitudedeg) - r.latitudemin / 60) * 3600);
  r.longitudedeg = nav::intPart(r.longitude);
  r.longitudemin = nav::intPart((r.longitude - r.longitudedeg) * 60);
  r.longitudesec = nav::intPart(((r.longitude - r.longitudedeg) - r.longitudemin / 60) * 3600);

  nav::Real vz36 = 3.6 * f.vz;
  nav::fpCheck();
  if (files) writeLogRecord(f, r, speed, vz36);

  r.nbrdt = 0;
  r.xabsanc = f.xabs;
  r.yabsanc = f.yabs;
}

// Temperature, pressure and density from the altitude. The start run also
// writes its console trace and has thin air above 20000 m; the older runs have
// none there.
void atmosphere(TForm1& f, Run& r, bool trace) {
  const nav::Real z = f.z;
  if (z < 10000)
    r.temp = (1 / std::sqrt(std::sqrt(2.0)) * (z / 10000) + (10000 - z) / 10000 * 1.0) * 293.16;
  else
    r.temp = 293.16 / std::sqrt(std::sqrt(2.0));
  if (z < 10000)
    r.p = ((10000 - z) / 10000 * 1.0 + z / 10000 * 0.25) * 101300;
  else if (z < 20000)
    r.p = ((20000 - z) / 10000 * 0.25 + (z - 10000) / 10000 * 0.1) * 101300;
  else if (trace)
    r.p = std::exp(((z - 20000) * -9.81) / (287 * r.temp)) * 10130;
  else
    r.p = 0;
  r.rho = r.p / (287 * r.temp);
  if (!trace) return;
  nav::Real qx = f.vx * f.vx * r.rho / 2;
  nav::Real qz = f.vz * f.vz * r.rho / 2;
  nav::fpCheck();
  if (!f.host->wantsConsole()) return;
  f.host->consoleLine(nav::formatFixed(r.p, 8, 3) + " " + nav::formatFixed(r.temp, 8, 3) + " " +
                      nav::formatFixed(qx, 8, 3) + " " + nav::formatFixed(qz, 8, 3));
}

void readCursor(TForm1& f, Run& r) { r.pt = f.host->cursor(f.t); }

double propellantUsed(const TForm1& f, double factor, double dt) {
  double sum = f.*kEngines[0];
  for (int i = 1; i < kEngineCount; ++i) sum = sum + f.*kEngines[i];
  return (sum / 120000) * factor * dt;
}

RunInProgress::RunInProgress(TForm1& f, const RunProgram& program) : f_(f), program_(program) {
  nav::fpEnsureDefaultMode();
  nav::fpClear();
  try {
    program.setUp(f, r_);
  } catch (const std::exception& e) {
    f.host->runEnded(RunEnd::Error, f.t, e.what());
    releaseEngineFiles(f);
    throw;
  }
  f.host->runStarted();
  if (f.observer) f.observer->runStarted(f, program.kind);
}

RunInProgress::~RunInProgress() {
  tellObserverEnded();
  if (!released_) releaseEngineFiles(f_);
}

void RunInProgress::tellObserverEnded() {
  if (observerTold_) return;
  observerTold_ = true;
  if (f_.observer) f_.observer->runEnded(f_, r_);
}

void RunInProgress::cycle() {
  try {
    program_.cycle(f_, r_);
    if (f_.observer) f_.observer->cycle(f_, r_);
    f_.host->cycleEnd();
    if (f_.host->interruptRequested() || f_.host->closeRequested() || f_.host->stopRequested()) r_.tmax = 0;
  } catch (const std::exception& e) {
    tellObserverEnded();
    f_.host->runEnded(RunEnd::Error, f_.t, e.what());
    throw;
  }
}

void RunInProgress::finish() {
  tellObserverEnded();
  // The stop mark, an interruption, a close and the user's stop all end the
  // cycles by setting the end time to 0.
  RunEnd why = RunEnd::TimeLimit;
  if (r_.tmax == 0) {
    if (f_.host->interruptRequested())
      why = RunEnd::Interrupted;
    else if (f_.host->closeRequested())
      why = RunEnd::WindowClosed;
    else if (f_.host->stopRequested())
      why = RunEnd::UserStop;
    else
      why = RunEnd::StopZone;
  }
  f_.host->runEnded(why, f_.t, {});
  releaseEngineFiles(f_);
  released_ = true;
  if (program_.after) program_.after(f_);
}

void fly(TForm1& f, RunKind kind) {
  RunInProgress run(f, runProgram(kind));
  while (run.flying()) run.cycle();
  run.finish();
}

const RunProgram& runProgram(RunKind kind) {
  switch (kind) {
    case RunKind::Old:
      return oldRunProgram();
    case RunKind::Manual:
      return manualRunProgram();
    case RunKind::Start:
      break;
  }
  return startRunProgram();
}

}  // namespace navsim
