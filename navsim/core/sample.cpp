/*
 * Builds the observers' view of the simulator: sampleOf copies one cycle's state into a telemetry
 * sample, and planWaypoints turns the plan table into waypoints. Positions are placed by moving
 * the base point by the north and east offsets in metres; speeds go from m/s to km/h.
 */
#include "navsim/core/sample.h"

#include <cmath>

#include "navsim/core/geoposition.h"
#include "navsim/core/guidance.h"

namespace navsim {

FlightSample sampleOf(const TForm1& f, const Run& r, std::string_view run, long cycle) {
  FlightSample s;
  s.run = run;
  s.t = f.t;
  s.cycle = cycle;
  s.leg = f.ivoy;
  s.north = f.xabs;
  s.east = f.yabs;
  s.altitude = f.z;
  s.latitude = kBaseLatitude;
  s.longitude = kBaseLongitude;
  movePosition(s.latitude, s.longitude, f.xabs, f.yabs);
  // 3.6 turns m/s into km/h: 10 m/s gives 36 km/h.
  s.vx = 3.6 * f.vx;
  s.vy = 3.6 * f.vy;
  s.vz = 3.6 * f.vz;
  s.speed = std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6;
  // Radians to degrees: a heading of 1.5707963 becomes about 90.
  s.heading = f.rz * 180 / 3.1415926535;
  s.mass = f.mas;
  s.oxidiser = f.mascomb;
  s.fuel = f.mascarb;
  for (int i = 0; i < kEngineCount; ++i) s.engines[i] = f.*kEngines[i];
  s.rho = r.rho;
  s.gz = r.gz;
  s.glat = r.glat;
  return s;
}

double horizontalSpeed(const FlightSample& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy); }

double horizontalSpeedOf(const TForm1& f) { return std::sqrt(f.vx * f.vx + f.vy * f.vy) * 3.6; }

std::vector<Waypoint> planWaypoints(const TForm1& f) {
  std::vector<Waypoint> out;
  const int legs = planLegCount(f);
  // Plan rows are read from 1 up to planLegCount; row 0 is never read.
  for (int row = 1; row <= legs; ++row) {
    const double* v = f.voyage[row];
    Waypoint w;
    w.leg = row;
    w.north = v[kPlanNorth];
    w.east = v[kPlanEast];
    w.altitude = v[kPlanAltitude];
    w.capture = v[kPlanCapture];
    // The leg-end code is kept in the table as a double and is truncated to int here.
    w.code = static_cast<int>(v[kPlanLegEnd]);
    w.latitude = kBaseLatitude;
    w.longitude = kBaseLongitude;
    movePosition(w.latitude, w.longitude, w.north, w.east);
    out.push_back(w);
  }
  return out;
}

}  // namespace navsim
