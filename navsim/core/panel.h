#pragma once
// The instrument panel the runs paint: background, engine bars in their
// frames, fixed squares, attitude indicator, compass bar and descent warning.
// The cursor zones' marks are painted by the zone stages (zones.h).

#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

// The background's colours, which differ from run to run.
struct PanelColours {
  nav::TColor horizonPen = nav::clBlack;  // the horizon line
  nav::TColor topBrush = nav::clWhite;    // the upper part
  nav::TColor lowerBrush = nav::clBlack;  // the lower part, below the horizon
};
void paintBackground(TForm1& f, const PanelColours& c);
void drawBarFrames(TForm1& f);
// Fixed squares and engine bars. `orange` is the colour of the orange pair
// marks; `tradedBars` puts motzad second and motzdg third (old regulation).
void drawFixedSquares(TForm1& f, nav::TColor orange);
void drawEngineBars(TForm1& f, nav::TColor orange, bool tradedBars);
void drawAttitude(TForm1& f, Run& r);  // attitude indicator and compass box
void drawCompass(TForm1& f, Run& r);   // rz into one turn, compass bar
void descentWarning(TForm1& f, Run& r);
int32_t barTop(double m);           // round(800 - m / 30000 * 200)
int32_t barTopMagnified(double m);  // round(800 - m / 30000 * 2000)

}  // namespace navsim
