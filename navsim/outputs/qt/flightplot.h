#pragma once
// The --plot picture: the flight's figure (navsim/flightview/qt/flightfigure.h), the
// one the flight view shows, drawn off-screen at the session's end (the
// whole flight, the cursor and the vehicle at its last sample) under a line
// that names the runs. writePlot (sessionfiles.h) writes it as PNG or SVG
// (by the extension), as an output file is written.

namespace navsim {

inline constexpr int kPlotWidth = 1600;
inline constexpr int kPlotHeight = 1000;

}  // namespace navsim
