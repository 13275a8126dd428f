// The cursor zones' stages: each paints its mark or control square from the
// zone table (zones.h) and acts when the cursor rests inside it. Where in a
// cycle each one runs is the run's choice (startrun.cpp, oldrun.cpp,
// manualrun.cpp).

#include "navsim/core/zones.h"

#include "navsim/core/form.h"
#include "navsim/core/guidance.h"
#include "navsim/core/run.h"

namespace navsim {

namespace {

// Paints a zone's mark in its colour. Where nobody looks at the canvas, its
// two checks (nothing computed between them) are one.
void paintMark(TForm1& f, nav::TColor colour, const Zone& z) {
  if (!f.host->wantsPanel()) return nav::fpCheck();
  Painter d(f.host->canvas());
  d.brush(colour);
  d.rect(z);
}

}  // namespace

// The stop mark, and the cursor of the previous cycle tested against it.
void stopZone(TForm1& f, Run& r) {
  paintMark(f, nav::clGreen, kStopZone);
  if (inside(r.pt, kStopZone)) r.tmax = 0;
}

// The airbrake stays out for the rest of the run once the cursor rests on it.
void airbrakeZone(TForm1& f, Run& r) {
  paintMark(f, nav::clYellow, kAirbrakeZone);
  if (inside(r.pt, kAirbrakeZone)) r.sz = 100;
}

// Moves the plan to its next leg; shares its 5-second lockout with the
// reference zone. The leg index stays within the plan's 20 rows.
void nextLegZone(TForm1& f, Run& r) {
  paintMark(f, nav::clRed, kNextLegZone);
  if (r.ttop < f.t && inside(r.pt, kNextLegZone)) {
    nextLeg(f);
    r.ttop = f.t + 5;
  }
}

// Resting the cursor on the blue mark takes the reference time and position,
// with the lockout shared with the next-leg zone.
void referenceZone(TForm1& f, Run& r) {
  paintMark(f, nav::clBlue, kReferenceZone);
  if (r.ttop < f.t && inside(r.pt, kReferenceZone)) {
    r.tref = f.t;
    r.xabsref = f.xabs;
    r.yabsref = f.yabs;
    r.ttop = f.t + 5;
  }
}

namespace {

void addVerticals(TForm1& f, double d) {
  for (int i = 0; i < kVerticalEngines; ++i) f.*kEngines[i] = f.*kEngines[i] + d;
}

// Paints a control square and tells whether the cursor is inside it.
bool square(Painter& d, nav::TPoint pt, const Zone& z) {
  d.rect(z);
  return inside(pt, z);
}

}  // namespace

// The hand controls, painted and tested row by row. An effect acts in every
// cycle while the cursor stays inside its square. Of the two bottom rows,
// which sit under the eight engine bars, only the squares under the fifth bar
// (motxag) act; after their fine steps the two forward engines are held
// within 300 N of each other.
void controlSquares(TForm1& f, Run& r) {
  Painter d(f.host->canvas());
  const nav::TPoint pt = r.pt;
  // The blue square of the bar frames, already painted: vertical commands up.
  if (inside(pt, kVerticalUp)) addVerticals(f, 75);
  // Brush still blue: forward pair up, reverse pair up.
  if (square(d, pt, kForwardUp)) {
    f.motxag = f.motxag + 300;
    f.motxad = f.motxad + 300;
  }
  if (square(d, pt, kReverseUp)) {
    f.motxrg = f.motxrg + 300;
    f.motxrd = f.motxrd + 300;
  }
  // Yellow: vertical commands down, forward pair down, reverse pair down.
  d.brush(nav::clYellow);
  if (square(d, pt, kVerticalDown)) addVerticals(f, -75);
  if (square(d, pt, kForwardDown)) {
    f.motxag = f.motxag - 300;
    f.motxad = f.motxad - 300;
  }
  if (square(d, pt, kReverseDown)) {
    f.motxrg = f.motxrg - 300;
    f.motxrd = f.motxrd - 300;
  }
  // Green: vertical commands down by a fine step.
  d.brush(nav::clGreen);
  if (square(d, pt, kVerticalFineDown)) addVerticals(f, -15);
  // Blue squares under the bars: the fifth raises motxag by a fine step.
  d.brush(nav::clBlue);
  for (int i : {0, 2, 4, 6}) d.rect(kInertSquares[i]);
  if (square(d, pt, kLeftForwardFineUp)) f.motxag = f.motxag + 6;
  // Every cycle: the left forward engine at most 300 N above the right one.
  if (f.motxad + 300 < f.motxag) f.motxag = f.motxad + 300;
  // Inactive.
  for (int i : {8, 10, 12}) d.rect(kInertSquares[i]);
  // Yellow squares under the bars: the fifth raises motxad by a fine step.
  d.brush(nav::clYellow);
  for (int i : {1, 3, 5, 7}) d.rect(kInertSquares[i]);
  if (square(d, pt, kRightForwardFineUp)) f.motxad = f.motxad + 6;
  // Every cycle: the right forward engine at most 300 N above the left one.
  if (f.motxad - 300 > f.motxag) f.motxad = f.motxag + 300;
  // Inactive.
  for (int i : {9, 11, 13}) d.rect(kInertSquares[i]);
  // Green, between the two: motxag takes motxad's command.
  d.brush(nav::clGreen);
  if (square(d, pt, kForwardEqual)) f.motxag = f.motxad;
}

}  // namespace navsim
