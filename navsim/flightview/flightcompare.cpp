#include "navsim/flightview/flightcompare.h"

#include <algorithm>
#include <cmath>

#include "common/fpfault.h"
#include "common/telemetry.h"
#include "navsim/core/sample.h"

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
  if (std::fabs((it->time - t0) - t) <= kSameTime || it == s.begin())
    return {it->sample.north, it->sample.east, it->sample.altitude, false};
  const ViewSample& a = *(it - 1);
  const ViewSample& b = *it;
  const double k = (t - (a.time - t0)) / (b.time - a.time);
  return {a.sample.north + k * (b.sample.north - a.sample.north), a.sample.east + k * (b.sample.east - a.sample.east),
          a.sample.altitude + k * (b.sample.altitude - a.sample.altitude), true};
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
        if (samples.empty() || f.t <= samples.back().sample.t) {
          if (!samples.empty()) offset = samples.back().time;
          ++run;
        }
        ViewSample s;
        s.time = offset + f.t;
        // Samples closer than the comparison's one time would count as one.
        if (!samples.empty() && !(s.time > samples.back().time + kSameTime)) return "a run time that does not go on";
        s.sample = f;
        s.horizontal = horizontalSpeed(f);
        s.run = run;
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
    const double dz = std::fabs(b.altitude - a.sample.altitude);
    const double dh = std::hypot(b.north - a.sample.north, b.east - a.sample.east);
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
      (second.back().sample.oxidiser + second.back().sample.fuel) -
      (first.back().sample.oxidiser + first.back().sample.fuel);
  return c;
}

}  // namespace navsim
