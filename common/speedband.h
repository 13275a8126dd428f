#pragma once
// The colour that tells the vehicle's total speed on the map's track, in four
// bands. navmap draws "View later" segments and whole tracks with it; navsim's
// track files and plot use the same bands.

#include "common/canvas.h"

namespace nav {

// Total speed in km/h: below 18 light green, below 1083 blue, below 29000
// fuchsia, red above (and for a speed that is not a number). Each test
// overrides the one before.
inline TColor speedBandColour(double kmh) {
  TColor c = clRed;
  if (kmh < 29000) c = clFuchsia;
  if (kmh < 1083) c = clBlue;
  if (kmh < 18) c = clLightGreen;
  return c;
}

// The bands from slow to fast, for legends.
struct SpeedBand {
  TColor colour;
  const char* label;
};
inline constexpr SpeedBand kSpeedBands[4] = {{clLightGreen, "below 18 km/h"},
                                             {clBlue, "18 to 1083 km/h"},
                                             {clFuchsia, "1083 to 29000 km/h"},
                                             {clRed, "29000 km/h and above"}};

// Index into kSpeedBands of a speed's band.
inline int speedBandIndex(double kmh) {
  const TColor c = speedBandColour(kmh);
  for (int i = 0; i < 4; ++i)
    if (kSpeedBands[i].colour == c) return i;
  return 3;
}

}  // namespace nav
