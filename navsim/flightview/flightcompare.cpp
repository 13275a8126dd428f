#include "navsim/flightview/flightcompare.h"

#include <algorithm>
#include <cmath>

#include "common/fpfault.h"
#include "common/telemetry.h"

namespace navsim {

namespace {

// Times closer than this are one time: both flights count in steps of 0.2 s.
constexpr double kSameTime = 1e-6;

// Longer than any run, s.
constexpr double kLongestRun = 1e6;

// The second flight's position and altitude at time t from its start.
struct Place {
  double north = 0, east = 0, altitude = 0;
  bool between = false;  // on the line between two samples
};

Place placeAt(const std::vector<ViewSample>& s, double t) {
  const double t0 = s.front().time;
  auto it = std::lower_bound(s.begin(), s.end(), t - kSameTime,
                             [t0](const ViewSample& v, double x) { return v.time - t0 < x; });
  if (it == s.end()) it = s.end() - 1;
  if (std::fabs((it->time - t0) - t) <= kSameTime || it == s.begin()) return {it->north, it->east, it->altitude, false};
  const ViewSample& a = *(it - 1);
  const ViewSample& b = *it;
  const double k = (t - (a.time - t0)) / (b.time - a.time);
  return {a.north + k * (b.north - a.north), a.east + k * (b.east - a.east),
          a.altitude + k * (b.altitude - a.altitude), true};
}

}  // namespace

std::string readTelemetryFlight(const std::string& path, std::vector<ViewSample>& samples) {
  nav::FpFlagsGuard keepFlags;
  samples.clear();
  double offset = 0;  // session time at the current run's time 0
  int run = -1;
  return nav::readTelemetry(
      path, {"t_s", "leg", "north_m", "east_m", "altitude_m", "oxidiser_kg", "fuel_kg"}, "a time, position or mass",
      [&](const nav::FlightSample& f) -> std::string {
        // A run lasts hours at most; beyond, times would lose their cycles.
        if (!(f.t > 0 && f.t < kLongestRun)) return "a run time out of range";
        // A run's time starts again: the new run comes after the last sample.
        if (samples.empty() || f.t <= samples.back().runTime) {
          if (!samples.empty()) offset = samples.back().time;
          ++run;
        }
        ViewSample s;
        s.time = offset + f.t;
        // Samples closer than the comparison's one time would count as one.
        if (!samples.empty() && !(s.time > samples.back().time + kSameTime)) return "a run time that does not go on";
        s.runTime = f.t;
        s.run = run;
        s.leg = f.leg;
        s.north = f.north;
        s.east = f.east;
        s.altitude = f.altitude;
        s.heading = f.heading;
        s.speed = f.speed;
        s.horizontal = std::sqrt(f.vx * f.vx + f.vy * f.vy);
        s.vertical = f.vz;
        s.mass = f.mass;
        s.oxidiser = f.oxidiser;
        s.fuel = f.fuel;
        for (size_t i = 0; i < s.engines.size(); ++i) s.engines[i] = f.engines[i];
        samples.push_back(s);
        return {};
      });
}

std::optional<FlightComparison> compareFlights(const std::vector<ViewSample>& first,
                                               const std::vector<ViewSample>& second) {
  if (first.empty() || second.empty()) return std::nullopt;
  nav::FpFlagsGuard keepFlags;
  FlightComparison c;
  const double t0 = first.front().time;
  c.commonTime = std::min(first.back().time - t0, second.back().time - second.front().time);
  // Each sample of the first flight weighs the cycles it stands for (one
  // unless the live view thinned the cycles after it).
  double altitudeSquares = 0, horizontalSquares = 0, weights = 0;
  for (const ViewSample& a : first) {
    const double t = a.time - t0;
    if (t > c.commonTime + kSameTime) break;
    const Place b = placeAt(second, t);
    const double dz = std::fabs(b.altitude - a.altitude);
    const double dh = std::hypot(b.north - a.north, b.east - a.east);
    const double w = a.cycles;
    altitudeSquares += w * (dz * dz);
    horizontalSquares += w * (dh * dh);
    weights += w;
    c.altitudeMax = std::max(c.altitudeMax, dz);
    c.horizontalMax = std::max(c.horizontalMax, dh);
    ++c.compared;
    if (b.between) ++c.interpolated;
  }
  c.altitudeRms = std::sqrt(altitudeSquares / weights);
  c.horizontalRms = std::sqrt(horizontalSquares / weights);
  c.propellantDifference =
      (second.back().oxidiser + second.back().fuel) - (first.back().oxidiser + first.back().fuel);
  return c;
}

}  // namespace navsim
