#pragma once
// Two flights side by side: a second flight read from a telemetry table, and
// what separates it from the first over the time they share.
//
// Each flight's time counts from its own first sample, so two flights that
// started at different session times are laid one over the other from their
// starts. Both are usually sampled every cycle at the same fixed step, and a
// sample of the first then meets a sample of the second at the same time;
// where the second has none at that time (another step, a cycle missing) its
// position and altitude are taken on the straight line between its samples
// before and after.

#include <optional>
#include <string>
#include <vector>

#include "navsim/flightview/flightview.h"

namespace navsim {

// Reads a telemetry table (as --telemetry writes it) into the flight view's
// samples, in session time: a run whose time starts again after the last
// one's comes after it, one cycle after its last sample, as the view lays
// runs end to end (a run's time is above 0 and below 10^6 s). Empty on success, else the problem (the samples read
// before it are kept).
std::string readTelemetryFlight(const std::string& path, std::vector<ViewSample>& samples);

struct FlightComparison {
  double commonTime = 0;      // s from both starts: the shorter flight's length
  size_t compared = 0;        // samples of the first flight within the common time
  size_t interpolated = 0;    // of them, those that fell between two samples of the second
  // m: |second - first|; the root mean squares weigh each sample of the
  // first flight by the cycles it stands for (ViewSample::cycles).
  double altitudeRms = 0, altitudeMax = 0;
  double horizontalRms = 0, horizontalMax = 0;  // m: north/east distance between them
  // Oxidiser and fuel left at the end of each flight, kg: second - first.
  double propellantDifference = 0;
};

// What separates `second` from `first`; none when either has no sample.
std::optional<FlightComparison> compareFlights(const std::vector<ViewSample>& first,
                                               const std::vector<ViewSample>& second);

}  // namespace navsim
