#pragma once
// A flight run's own quantities, and the painter its stages draw with.
//
// Each run (start, old regulation, manual copy) is a click handler that sets
// up a Run and loops over cycles of 0.2 simulated seconds. A cycle is a short
// list of stage calls; the runs share the stages that are the same
// (stages.h, panel.h, readouts.h, dynamics.h) and keep their own where they
// differ, so the differences show side by side in their cycle functions
// (startrun.cpp, oldrun.cpp, manualrun.cpp).
//
// A floating-point fault ends the click at the statement that raised it: the
// state and the run's quantities are nav::Real, whose stores check the fault
// flags, and every effect (file, console line, memo, drawing, board call)
// checks them first, so nothing shows or keeps a faulty value.

#include <cstdint>
#include <string>

#include "common/canvas.h"
#include "common/fpfault.h"
#include "navsim/core/form.h"
#include "navsim/core/zones.h"

namespace navsim {

struct Run {
  // Cycle and pacing
  nav::Real dt;             // cycle length, s (0.2)
  nav::Real tmax;           // end time, s; 0 once the stop zone acts
  uint32_t t0 = 0;          // tick at the aligned start, ms
  uint32_t tvrai = 0;       // latest tick read by the pacing, ms
  bool cardsonoff = false;  // board alternation, inverted every cycle

  // Consumption
  nav::Real mas0;        // dry mass, kg
  nav::Real vejgaz;      // consumption factor
  nav::Real consomdt;    // propellant used in the cycle, kg
  nav::Real pourairliq;  // share added to the propellant used (old regulation; stays 0)

  // Position record
  int32_t nbrdt = 0;  // cycles since the last position record
  nav::Real latitudedeg, latitudemin, latitudesec;     // stored latitude, deg min sec
  nav::Real longitudedeg, longitudemin, longitudesec;  // stored longitude, deg min sec
  nav::Real latitude, longitude;                       // of the current record, deg
  nav::Real xabsanc, yabsanc;                          // xabs, yabs at the last record, m

  // Cursor and leg limits
  nav::TPoint pt;          // cursor, window client pixels
  nav::Real vmax;      // vertical speed limit of the leg, m/s
  nav::Real vmaxx;     // horizontal speed limit of the leg, m/s
  nav::Real vmaxteta;  // yaw-rate limit, rad/s

  // Atmosphere and dynamics
  nav::Real sx, sy, sz;           // drag areas along x, y, z, m^2
  nav::Real temp;                 // air temperature, K
  nav::Real p;                    // air pressure, Pa
  nav::Real rho;                  // air density, kg/m^3
  nav::Real vargas;               // fraction of the weight cancelled by horizontal speed
  nav::Real gz;                   // felt vertical acceleration, m/s^2
  nav::Real glat;                 // felt horizontal acceleration, m/s^2
  nav::Real vnx, vny;             // horizontal speeds after the turn, m/s
  nav::Real vzanc, vxanc, vyanc;  // speeds at the end of the previous dynamics, m/s
  nav::Real corvit;               // heading correction, rad

  // Regulation
  nav::Real epsz, epszmax, zint, zreg, zreganc;  // altitude loop, m / thrust
  nav::Real epsx, epsxmax, xint, xreg;           // distance loop, m / thrust
  nav::Real motxagdem, motxaddem;                // forward demands, N
  nav::Real motxrgdem, motxrddem;                // reverse demands, N
  nav::Real epsteta, epstetamax, tint;           // heading loop, rad
  nav::Real dx;                                  // yaw differential, N
  nav::Real witsel1, witsel2, witsel3;  // trims of the vertical engines, N
  // The heading loop's exp(-dt / 0.14), kept with its argument: the same
  // every cycle (exp(0) = 1 to start with)
  double expArg = 0, expValue = 1;

  // Panel and readouts
  nav::Real rzobj;  // objective heading, rad
  nav::Real ttop;   // run time up to which the next-leg and reference zones wait, s
  nav::Real xabsref, yabsref, tref;  // reference point, m, and time, s
  nav::Real dt1, dt2;                // time since the reference: minutes, seconds
  nav::TPoint surfhor[4];            // horizon polygon
  nav::Real rza;                     // heading as a signed angle, rad

  // Engine files: the line last made for each command, made again only when
  // the command changes (most cycles repeat most commands)
  double motcommand[kEngineCount] = {};
  std::string motline[kEngineCount];

  // Manual copy: vertical commands before the previous cycle's control squares
  // and their change over it, N
  nav::Real motzaganc, motzadanc, motzdganc, motzddanc;
  nav::Real motzagmoy, motzadmoy, motzdgmoy, motzddmoy;
};

// Drawing for the runs: every call first checks the fault flags, so a
// coordinate that could not be computed is never drawn.
class Painter {
 public:
  explicit Painter(nav::Canvas& c) : c_(c) {}
  void pen(nav::TColor col) { nav::fpCheck(); c_.setPenColor(col); }
  void brush(nav::TColor col) { nav::fpCheck(); c_.setBrushColor(col); }
  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { nav::fpCheck(); c_.rectangle(x1, y1, x2, y2); }
  void rect(const Zone& z) { rect(z.x1, z.y1, z.x2, z.y2); }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { nav::fpCheck(); c_.ellipse(x1, y1, x2, y2); }
  void polygon(const nav::TPoint* pts, int n) { nav::fpCheck(); c_.polygon(pts, n); }
  void moveTo(int32_t x, int32_t y) { nav::fpCheck(); c_.moveTo(x, y); }
  void lineTo(int32_t x, int32_t y) { nav::fpCheck(); c_.lineTo(x, y); }

 private:
  nav::Canvas& c_;
};

}  // namespace navsim
