// Readouts.

#include "navsim/core/readouts.h"

#include <cmath>


namespace navsim {

void show(TForm1& f, int memo, std::string text) {
  nav::fpCheck();
  f.memoN(memo).set(std::move(text));
}

// Memo14..Memo16: distance, bearing and time from the reference point.
void referenceReadouts(TForm1& f, Run& r) {
  const nav::Real rn = r.xabsref - f.xabs;
  const nav::Real re = r.yabsref - f.yabs;
  show(f, kMemoReferenceDistance, f.readout("", std::sqrt(rn * rn + re * re) / 1000, " km"));

  // Bearing clockwise from north, with n north and d east: n = 0, d = 5 gives 90 degrees; n = 5, d
  // = -5 gives 270 - (-45) = 315.
  const nav::Real n = f.xabs - r.xabsref;
  const nav::Real d = f.yabs - r.yabsref;
  Memo& m15 = f.memoN(kMemoReferenceBearing);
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
  // This band overlaps the two tests above, so for |d| between 1e-08 and 1.2e-08 their line is
  // cleared and replaced; n = 0 reads 180.
  if (std::fabs(d) < 1.2e-08) {
    m15.clear();
    m15.add(f.readout("", n > 0 ? 0 : 180, " degres"));
  }

  // Splits the elapsed time: 135.4 s gives 2 min and 15.4 sec.
  r.dt1 = f.t - r.tref;
  r.dt2 = r.dt1;
  r.dt1 = nav::intPart(r.dt1 / 60);
  r.dt2 = r.dt2 - 60 * r.dt1;
  show(f, kMemoReferenceTime, f.readout("", r.dt1, "min ", r.dt2, "sec "));
}

}  // namespace navsim
