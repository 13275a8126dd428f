// The instrument panel painted on the window canvas during a run: background,
// engine bars in their frames, fixed squares, cursor-zone marks, attitude
// indicator, compass bar and descent warning. Pen, brush and pen position
// stay on the canvas from one call to the next, so the order of the calls
// decides the colours.

#include "navsim/core/panel.h"

#include <algorithm>
#include <cmath>

#include "navsim/core/stages.h"

namespace navsim {

using namespace nav;

namespace {

// The bars' tops before rounding.
double barTopY(double m) { return 800 - m / 30000 * 200; }
double barTopMagnifiedY(double m) { return 800 - m / 30000 * 2000; }

// Whether the panel is drawn. Where nobody looks at the canvas (a campaign
// case, batch mode without a snapshot), each stage below makes the fault
// checks of its drawing at the same points, and computes only what could
// raise a fault: a run ends with the same fault, at the same statement,
// drawn or not. Checks with no arithmetic between them are one check.
bool drawn(const TForm1& f) { return f.host->wantsPanel(); }

// What roundEven(v) checks, for a pixel that is not drawn. Within the 32-bit
// range rounding raises nothing, so roundEven only checks the flags; outside
// it (or for a NaN) roundEven itself raises its fault.
void checkPixel(double v) {
  if (v >= -2147483648.0 && v <= 2147483647.0)
    fpCheck(v);
  else
    (void)roundEven(v);
}

}  // namespace

int32_t barTop(double m) { return roundEven(barTopY(m)); }
int32_t barTopMagnified(double m) { return roundEven(barTopMagnifiedY(m)); }

// Painted once per run. The pen stays as set here until the attitude
// indicator of the first cycle.
void paintBackground(TForm1& f, const PanelColours& c) {
  Painter d(f.host->canvas());
  d.pen(clWhite);
  d.brush(c.topBrush);
  d.rect(0, 0, 1440, 900);
  d.pen(c.horizonPen);
  d.moveTo(1, 550);
  d.lineTo(1440, 550);
  d.brush(c.lowerBrush);
  d.rect(0, 550, 1440, 900);
}

// Then, in blue, the square of the manual copy's vertical-up control.
void drawBarFrames(TForm1& f) {
  if (!drawn(f)) return fpCheck();
  Painter d(f.host->canvas());
  d.brush(clGreen);
  for (int k = 0; k < 8; ++k) d.rect(70 + 170 * k, 600, 170 + 170 * k, 800);
  d.brush(clBlue);
  d.rect(kVerticalUp);
}

// The manual copy's control squares, painted by every run (the brush is
// still blue from the bar frames).
void drawFixedSquares(TForm1& f, TColor orange) {
  if (!drawn(f)) return fpCheck();
  Painter d(f.host->canvas());
  d.rect(kForwardUp);
  d.rect(kReverseUp);
  d.brush(orange);
  d.rect(kVerticalDown);
  d.rect(kForwardDown);
  d.rect(kReverseDown);
  d.brush(clGreen);
  d.rect(kVerticalFineDown);
  d.brush(clBlue);
  d.rect(kLeftForwardFineUp);
  d.brush(orange);
  d.rect(kRightForwardFineUp);
  d.brush(clGreen);
  d.rect(kForwardEqual);
}

// Eight bars on the baseline y = 800, 200 pixels at full thrust. A horizontal
// pair whose commands differ by more than 1 (the heading differential acting)
// is drawn in the pair colour, with bars ten times magnified below 1500 N.
void drawEngineBars(TForm1& f, TColor orange, bool tradedBars) {
  if (!drawn(f)) {
    // Commands below 1e7 N in size (quiet comparisons, false for a NaN):
    // no arithmetic below can fault (the tops, magnified too, lie within
    // 800 +- 7e5, the differences below 2e7) and every top is within the
    // 32-bit range, so every check sees the flags the first one sees.
    const auto small = [](double m) { return std::isless(std::fabs(m), 1e7); };
    if (std::all_of(kEngines.begin(), kEngines.end(), [&](nav::Real TForm1::*engine) { return small(f.*engine); }))
      return fpCheck();
    // Otherwise the same arithmetic and checks as below, in the same order.
    fpCheck();
    checkPixel(barTopY(f.motzag));
    checkPixel(barTopY(tradedBars ? f.motzad : f.motzdg));
    checkPixel(barTopY(tradedBars ? f.motzdg : f.motzad));
    checkPixel(barTopY(f.motzdd));
    if (std::fabs(f.motxrg - f.motxrd) > 1.0) fpCheck();
    checkPixel(barTopY(f.motxrg));
    checkPixel(barTopY(f.motxrd));
    const bool differential = std::fabs(f.motxag - f.motxad) > 1.0;
    if (differential) fpCheck();
    checkPixel(barTopY(f.motxag));
    checkPixel(barTopY(f.motxad));
    if (differential && f.motxag < 1500) checkPixel(barTopMagnifiedY(f.motxag));
    if (differential && f.motxad < 1500) checkPixel(barTopMagnifiedY(f.motxad));
    return;
  }
  Painter d(f.host->canvas());
  d.brush(clRed);
  d.rect(70, barTop(f.motzag), 170, 800);
  d.rect(240, barTop(tradedBars ? f.motzad : f.motzdg), 340, 800);
  d.rect(410, barTop(tradedBars ? f.motzdg : f.motzad), 510, 800);
  d.rect(580, barTop(f.motzdd), 680, 800);
  if (std::fabs(f.motxrg - f.motxrd) > 1.0) d.brush(orange);
  d.rect(1090, barTop(f.motxrg), 1190, 800);
  d.rect(1260, barTop(f.motxrd), 1360, 800);
  d.brush(clRed);
  const bool differential = std::fabs(f.motxag - f.motxad) > 1.0;
  if (differential) d.brush(orange);
  d.rect(750, barTop(f.motxag), 850, 800);
  d.rect(920, barTop(f.motxad), 1020, 800);
  d.brush(orange);
  if (differential && f.motxag < 1500) d.rect(750, barTopMagnified(f.motxag), 850, 800);
  if (differential && f.motxad < 1500) d.rect(920, barTopMagnified(f.motxad), 1020, 800);
}

// Attitude indicator (ground polygon below the horizon line, tilted by the
// roll, moved by the pitch) and the white compass box; leaves the brush blue.
void drawAttitude(TForm1& f, Run& r) {
  // Undrawn, with finite angles: the sines raise no fault and the polygon's
  // corners lie within 100..400, so the only check that can act is the
  // first. Otherwise the same computation as drawn (on a canvas that draws
  // nothing), with its faults.
  if (!drawn(f) && std::isfinite(f.rx) && std::isfinite(f.ry)) return fpCheck();
  Painter d(f.host->canvas());
  d.pen(clBlue);
  d.brush(clWhite);
  d.rect(720, 100, 1020, 400);
  d.brush(clBlue);
  d.ellipse(720, 100, 1020, 400);
  d.brush(clBlack);
  r.surfhor[0] = {720, 400};
  r.surfhor[1] = {720, 250 + roundEven(150 * std::sin(f.ry) + 150 * std::sin(f.rx))};
  r.surfhor[2] = {1020, 250 + roundEven(150 * std::sin(f.ry) - 150 * std::sin(f.rx))};
  r.surfhor[3] = {1020, 400};
  d.polygon(r.surfhor, 4);
  d.brush(clWhite);
  d.rect(1050, 250, 1350, 350);
  d.brush(clBlue);
}

// Keeps rz within one turn (in the state itself) and draws the compass bar:
// its right edge at 1200 for north, toward 1350 east of north, toward 1050
// west of it.
void drawCompass(TForm1& f, Run& r) {
  reduceTurns(f.rz, 6.283185307, 0);
  if (f.rz < 3.1415926535)
    r.rza = f.rz;
  else
    r.rza = f.rz - 6.2831852;
  if (!drawn(f)) return checkPixel(150 * r.rza / 3.1415926535);
  Painter d(f.host->canvas());
  d.rect(1050, 250, 1200 + roundEven(150 * r.rza / 3.1415926535), 350);
}

// A descent faster than 10 km/h near the ground paints the top of the panel red.
void descentWarning(TForm1& f, Run& r) {
  if (!drawn(f)) {
    fpCheck();
    if (3.6 * r.vzanc < -10.0 && f.z < 0.3) fpCheck();
    return;
  }
  Painter d(f.host->canvas());
  d.brush(clRed);
  if (3.6 * r.vzanc < -10.0 && f.z < 0.3) d.rect(1, 1, 1024, 400);
}

}  // namespace navsim
