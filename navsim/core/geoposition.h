#pragma once
// Geographic position from the metres flown north and east: the formula of
// the position record, shared with the flight data outputs.

#include <cmath>

namespace navsim {

// The base point the position is measured from, degrees.
inline constexpr double kBaseLatitude = 47.33;
inline constexpr double kBaseLongitude = -121.89;

// Moves (latitude, longitude), degrees, by `north` and `east` metres on a
// sphere of radius 6378000 m; the east offset is scaled by the cosine of the
// new latitude. `Angle` is double, or nav::Real for the run's own record
// (each store then checks the fault flags, as any store of a run does).
template <typename Angle>
void movePosition(Angle& latitude, Angle& longitude, double north, double east) {
  latitude = north / 6378000 * 180 / 3.1415926535 + latitude;
  longitude = (east / 6378000 * 180 / 3.1415926535) / std::cos(3.1415926535 * latitude / 180) + longitude;
}

}  // namespace navsim
