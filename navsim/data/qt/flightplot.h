#pragma once
// One picture of the whole session: altitude, horizontal and vertical speed,
// mass and leg number against time, leg changes marked; beside it a plan
// view in metres (north up, east right, equal scales) with the plan's
// waypoints, their capture circles and the track in the map's speed colours.
// Drawn with Qt Charts off-screen, in the flight view's colours
// (flightcolours.h).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <string>
#include <vector>

#include "navsim/data/flightdata.h"
#include "navsim/data/sessionfiles.h"

namespace navsim {

inline constexpr int kPlotWidth = 1600;
inline constexpr int kPlotHeight = 1000;

// The picture; needs a QApplication (see ensurePlotApplication).
QImage renderPlot(const FlightSession& session);

// The plot areas of the time charts (altitude, speed, mass, leg), in their
// charts' coordinates: one left and one right for all.
std::vector<QRectF> timePlotAreas(const FlightSession& session);

// The labels of the plan view's waypoints: waypoints closer than a label's
// width at `metresPerPixel` share one, "legs 1, 4, 5", at the first one's place.
struct WaypointLabel {
  double east = 0, north = 0;  // m
  std::string text;
};
std::vector<WaypointLabel> waypointLabels(const std::vector<Waypoint>& plan, double metresPerPixel);

// writePlot (sessionfiles.h) writes the picture as PNG or SVG (by the
// extension), replacing the file atomically. It makes an off-screen
// application first when there is none.

// Makes the application object that widgets need, rendering off-screen, when
// the program has none (batch mode); keeps the C library's locale as it was.
void ensurePlotApplication();

}  // namespace navsim
