#pragma once
// What the runs' observers take of the simulator: the sample of one cycle
// (the telemetry's, common/telemetry.h) and the plan's waypoints. Every
// output, the flight view and the plan editor's preview fill theirs here, so
// a quantity has one formula.

#include <string_view>
#include <vector>

#include "common/telemetry.h"
#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

using nav::FlightSample;

// The sample of one cycle, the run's `cycle`th (1 for the first), for a run called `run`.
FlightSample sampleOf(const TForm1& f, const Run& r, std::string_view run, long cycle);

// Horizontal speed of a sample, km/h, from its km/h components: what the
// track files, NMEA, the plan editor's preview and a telemetry table read
// back take.
double horizontalSpeed(const FlightSample& s);
// Horizontal speed of the state, km/h, from its m/s components times 3.6:
// the flight view's graph of a flight it watches draws this one. It rounds
// otherwise than horizontalSpeed(sampleOf(...)), whose last bit may differ.
double horizontalSpeedOf(const TForm1& f);

// A waypoint of the flight plan: a row of the plan table.
struct Waypoint {
  int leg = 0;
  double north = 0, east = 0, altitude = 0;  // m
  double capture = 0;                        // capture distance, m
  int code = 0;                              // leg-end code
  double latitude = 0, longitude = 0;        // degrees
};

// The plan's waypoints: rows from the first up to the hold or the last row
// that is not all zeros.
std::vector<Waypoint> planWaypoints(const TForm1& f);

}  // namespace navsim
