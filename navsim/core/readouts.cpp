// Readouts, the objective heading, the reference zone and the leg navigation.

#include "navsim/core/readouts.h"

#include <cmath>

#include "navsim/core/panel.h"
#include "navsim/core/stages.h"

namespace navsim {

void show(TForm1& f, int memo, const Readout& line) {
  nav::fpCheck(line.v1);
  nav::fpCheck(line.v2);
  f.memoN(memo).set(line);
}

void show(TForm1& f, int memo, std::string text) {
  nav::fpCheck();
  f.memoN(memo).set(std::move(text));
}

// Memo7 and rzobj: the compass bearing of the current waypoint, shifted by the
// drift correction, within one turn. Within 1 m of the waypoint's north
// coordinate the bearing snaps to east or west, within 1 m on both axes to
// north. The next cycle's heading loop steers toward it.
void objectiveHeading(TForm1& f, Run& r) {
  f.memoN(7).clear();
  const double* row = f.voyage[legRow(f)];
  const nav::Real dn = row[1] - f.xabs;
  const nav::Real de = row[2] - f.yabs;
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
  f.memoN(7).add(line);
}

// Resting the cursor on the blue mark takes the reference time and position,
// with the lockout shared with the next-leg zone.
void referenceZone(TForm1& f, Run& r) {
  Painter d(f.host->canvas());
  d.brush(nav::clBlue);
  d.rect(kReferenceZone);
  if (r.ttop < f.t && inside(r.pt, kReferenceZone)) {
    r.tref = f.t;
    r.xabsref = f.xabs;
    r.yabsref = f.yabs;
    r.ttop = f.t + 5;
  }
}

// Memo14..Memo16: distance, bearing and time from the reference point.
void referenceReadouts(TForm1& f, Run& r) {
  const nav::Real rn = r.xabsref - f.xabs;
  const nav::Real re = r.yabsref - f.yabs;
  show(f, 14, f.readout("", std::sqrt(rn * rn + re * re) / 1000, " km"));

  const nav::Real n = f.xabs - r.xabsref;
  const nav::Real d = f.yabs - r.yabsref;
  Memo& m15 = f.memoN(15);
  m15.clear();
  if (d > 1e-08) {
    const Readout line = f.readout("", 90 - std::atan(n / d) * 57.29577951471995, " degres");
    nav::fpCheck(line.v1);
    m15.add(line);
  }
  if (d < -1e-08) {
    const Readout line = f.readout("", 270 - std::atan(n / d) * 57.29577951471995, " degres");
    nav::fpCheck(line.v1);
    m15.add(line);
  }
  if (std::fabs(d) < 1.2e-08) {
    m15.clear();
    m15.add(f.readout("", n > 0 ? 0 : 180, " degres"));
  }

  r.dt1 = f.t - r.tref;
  r.dt2 = r.dt1;
  r.dt1 = nav::intPart(r.dt1 / 60);
  r.dt2 = r.dt2 - 60 * r.dt1;
  show(f, 16, f.readout("", r.dt1, "min ", r.dt2, "sec "));
}

// Five leg-end tests in a fixed order, each on the row current when it is
// made, so two legs can end in one cycle. Codes other than 1 to 5 never end.
// The leg index stays within the plan's 20 rows.
void legNavigation(TForm1& f, Run& r, bool squaredAltitude) {
  auto row = [&f]() -> const double* { return f.voyage[legRow(f)]; };
  auto sq = [](double a) { return a * a; };

  if (row()[8] == 4) {
    if (std::fabs((f.rz - r.rzobj) * 180 / 3.1415926535) < 2.0 ||
        (f.rz < 0.017453292519444445 && r.rzobj > 6.265732014480555) ||
        (r.rzobj < 0.017453292519444445 && f.rz > 6.265732014480555))
      nextLeg(f);
  }
  if (row()[8] == 1) {
    const double* w = row();
    if (std::sqrt(sq(f.xabs - w[1]) + sq(f.yabs - w[2]) + sq(f.z - w[3])) < w[7]) nextLeg(f);
  }
  if (row()[8] == 2) {
    const double* w = row();
    if (std::sqrt(sq(f.xabs - w[1]) + sq(f.yabs - w[2])) < w[7]) nextLeg(f);
  }
  if (row()[8] == 3) {
    const double* w = row();
    if (squaredAltitude ? sq(f.z - w[3]) < w[7] : std::sqrt(sq(f.z - w[3])) < w[7]) nextLeg(f);
  }
  if (row()[8] == 5) {
    const double* w = row();
    if (std::sqrt(sq(f.xabs - w[1]) + sq(f.yabs - w[2])) < w[7] && std::fabs(f.vx) < r.vmaxx) nextLeg(f);
  }
}

}  // namespace navsim
