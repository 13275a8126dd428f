#pragma once
// A flight run's own quantities and the stages its cycle is made of.
//
// Each run (start, old regulation, manual copy) is a click handler that sets
// up a Run and loops over cycles of 0.2 simulated seconds. A cycle is a short
// list of stage calls; the runs share the stages that are the same and keep
// their own where they differ, so the differences show side by side in their
// cycle functions (startrun.cpp, oldrun.cpp, manualrun.cpp).
//
// Every stage checks the floating-point fault flags (nav::fpCheck) before any
// of its effects becomes visible: a fault ends the click before the file,
// console line, memo or drawing that would show the faulty value.

#include <cstdint>

#include "common/canvas.h"
#include "common/fpfault.h"
#include "navsim/core/form.h"

namespace navsim {

struct Run {
  // Cycle and pacing
  double dt = 0;           // cycle length, s (0.2)
  double tmax = 0;         // end time, s; 0 once the stop zone acts
  uint32_t t0 = 0;         // tick at the aligned start, ms
  uint32_t tvrai = 0;      // latest tick read by the pacing, ms
  bool cardsonoff = false; // board alternation, inverted every cycle
  bool closing = false;    // the window is being closed: end after this cycle

  // Consumption
  double mas0 = 0;      // dry mass, kg
  double vejgaz = 0;    // consumption factor
  double consomdt = 0;  // propellant used in the cycle, kg
  double pourairliq = 0;  // share added to the propellant used (old regulation; stays 0)

  // Position record
  int32_t nbrdt = 0;  // cycles since the last position record
  double latitudedeg = 0, latitudemin = 0, latitudesec = 0;     // stored latitude, deg min sec
  double longitudedeg = 0, longitudemin = 0, longitudesec = 0;  // stored longitude, deg min sec
  double latitude = 0, longitude = 0;                           // of the current record, deg
  double xabsanc = 0, yabsanc = 0;  // xabs, yabs at the last record, m

  // Cursor and leg limits
  nav::TPoint pt;          // cursor, window client pixels
  double vmax = 0;         // vertical speed limit of the leg, m/s
  double vmaxx = 0;        // horizontal speed limit of the leg, m/s
  double vmaxteta = 0;     // yaw-rate limit, rad/s

  // Atmosphere and dynamics
  double sx = 0, sy = 0, sz = 0;  // drag areas along x, y, z, m^2
  double temp = 0;     // air temperature, K
  double p = 0;        // air pressure, Pa
  double rho = 0;      // air density, kg/m^3
  double vargas = 0;   // fraction of the weight cancelled by horizontal speed
  double gz = 0;       // felt vertical acceleration, m/s^2
  double glat = 0;     // felt horizontal acceleration, m/s^2
  double vnx = 0, vny = 0;                  // horizontal speeds after the turn, m/s
  double vzanc = 0, vxanc = 0, vyanc = 0;   // speeds at the end of the previous dynamics, m/s
  double corvit = 0;   // heading correction, rad

  // Regulation
  double epsz = 0, epszmax = 0, zint = 0, zreg = 0, zreganc = 0;  // altitude loop, m / thrust
  double epsx = 0, epsxmax = 0, xint = 0, xreg = 0;               // distance loop, m / thrust
  double motxagdem = 0, motxaddem = 0;   // forward demands, N
  double motxrgdem = 0, motxrddem = 0;   // reverse demands, N
  double epsteta = 0, epstetamax = 0, tint = 0;  // heading loop, rad
  double dx = 0;                         // yaw differential, N
  bool ok3 = false;
  double witsel1 = 0, witsel2 = 0, witsel3 = 0, witsel4 = 0;  // trims of the vertical engines, N

  // Panel and readouts
  double rzobj = 0;   // objective heading, rad
  double ttop = 0;    // run time up to which the next-leg and reference zones wait, s
  bool stop = false;
  double xabsref = 0, yabsref = 0, tref = 0;  // reference point, m, and time, s
  double dt1 = 0, dt2 = 0;                    // time since the reference: minutes, seconds
  nav::TPoint surfhor[4];                     // horizon polygon
  double rza = 0;                             // heading as a signed angle, rad

  // Manual copy: vertical commands before the previous cycle's control squares
  // and their change over it, N
  double motzaganc = 0, motzadanc = 0, motzdganc = 0, motzddanc = 0;
  double motzagmoy = 0, motzadmoy = 0, motzdgmoy = 0, motzddmoy = 0;
};

// Drawing for the runs: every call first checks the fault flags, so a
// coordinate that could not be computed is never drawn.
class Painter {
 public:
  explicit Painter(nav::Canvas& c) : c_(c) {}
  void pen(nav::TColor col) { nav::fpCheck(); c_.setPenColor(col); }
  void brush(nav::TColor col) { nav::fpCheck(); c_.setBrushColor(col); }
  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { nav::fpCheck(); c_.rectangle(x1, y1, x2, y2); }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { nav::fpCheck(); c_.ellipse(x1, y1, x2, y2); }
  void polygon(const nav::TPoint* pts, int n) { nav::fpCheck(); c_.polygon(pts, n); }
  void moveTo(int32_t x, int32_t y) { nav::fpCheck(); c_.moveTo(x, y); }
  void lineTo(int32_t x, int32_t y) { nav::fpCheck(); c_.lineTo(x, y); }

 private:
  nav::Canvas& c_;
};

// Writes a readout: checks the fault flags (the value was just computed),
// then clears the memo and adds the line.
void show(TForm1& f, int memo, std::string text);

// Lower limit of a drag term so that it never reverses the speed it acts on
// within one cycle (see stages.cpp).
double dragWithin(double drag, double v, double mas, double dt);

// ---- Stages shared by the runs (stages.cpp) ----
void alignStart(TForm1& f, Run& r);             // wait for a whole second of the tick
void pace(TForm1& f, Run& r);                   // wait until the cycle is due
void writeEngineFiles(TForm1& f, Run& r, bool boards);
void recordPosition(TForm1& f, Run& r);         // carte.txt and the two log lines
void legLimits(TForm1& f, Run& r);
void stopZone(TForm1& f, Run& r);
void atmosphere(TForm1& f, Run& r, bool trace);  // trace: the start run's console line and air above 20000 m
void readCursor(TForm1& f, Run& r);
// Cycles while t < tmax. After each one the window shows what changed; a
// request to close the window ends the run after the current cycle, as the
// stop zone does.
void runCycles(TForm1& f, Run& r, void (*cycle)(TForm1&, Run&));
// A whole run: fault flags cleared, set-up, cycles; the engine files'
// descriptors are let go however it ends, and the host is told why it ended
// and at what time (RunHost::runEnded).
void fly(TForm1& f, void (*setUp)(TForm1&, Run&), void (*cycle)(TForm1&, Run&));
// Propellant burnt in one cycle by the eight engines:
// ((sum of the commands) / 120000) x factor x dt.
double propellantUsed(const TForm1& f, double factor, double dt);
void bindRunFiles(TForm1& f);                   // mot1..mot8, trajectoire, carte
void openLog(TForm1& f);                        // truncate the trajectory log for this run
void storeBasePoint(Run& r);                    // stored latitude and longitude of the base point
int legRow(const TForm1& f);                    // ivoy as a row of the plan (1..20)

// ---- Panel (panel.cpp) ----
struct PanelColours {
  nav::TColor horizonPen = nav::clBlack;   // P0.2
  nav::TColor topBrush = nav::clWhite;     // P0.1
  nav::TColor lowerBrush = nav::clBlack;   // P0.3
};
void paintBackground(TForm1& f, const PanelColours& c);
void drawBarFrames(TForm1& f, Run& r);
// Fixed squares and engine bars. `orange` is the colour of the orange pair
// marks; `tradedBars` puts motzad second and motzdg third (old regulation).
void drawFixedSquares(TForm1& f, nav::TColor orange);
void drawEngineBars(TForm1& f, nav::TColor orange, bool tradedBars);
void airbrakeZone(TForm1& f, Run& r);
void nextLegZone(TForm1& f, Run& r);
void drawAttitude(TForm1& f, Run& r);            // attitude indicator and compass box
void drawCompass(TForm1& f, Run& r);             // rz into one turn, compass bar
void descentWarning(TForm1& f, Run& r);
int32_t barTop(double m);                        // round(800 - m / 30000 * 200)
int32_t barTopMagnified(double m);               // round(800 - m / 30000 * 2000)
void reduceTurns(double& a, double above, double below);

// ---- Readouts (readouts.cpp) ----
void objectiveHeading(TForm1& f, Run& r);        // Memo7 and rzobj
void referenceZone(TForm1& f, Run& r);
void referenceReadouts(TForm1& f, Run& r);       // Memo14..Memo16
// Leg-end tests in their fixed order; `squaredAltitude` is the old
// regulation's code-3 test.
void legNavigation(TForm1& f, Run& r, bool squaredAltitude);

}  // namespace navsim

namespace navsim {

// Lets go of the engine files' descriptors when a run ends, by its end or by
// a fault.
class EngineFilesReleaser {
 public:
  explicit EngineFilesReleaser(TForm1& f) : f_(f) {}
  ~EngineFilesReleaser() {
    for (auto& m : f_.mot) m.release();
  }

 private:
  TForm1& f_;
};

}  // namespace navsim

namespace navsim {

// The start run's set-up and one of its cycles (Button1Click loops over
// these; benchmarks and tests call them directly).
void startRunSetUp(TForm1& f, Run& r);
void startRunCycle(TForm1& f, Run& r);

}  // namespace navsim
