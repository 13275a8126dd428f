// The telemetry reader on any file, as navmap's "View later" and the flight
// view's comparison read it: either the whole file or a problem naming the
// file; the comparison's samples in a session time that goes on, and a flight
// compared with itself gives no difference. Never a crash, a hang or an
// exception.

#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "navmap/core/telemetrytrack.h"
#include "navsim/data/flightcompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  fuzz::writeFile("t.csv", fuzz::asText(data, size));
  const std::string name = "telemetry file 't.csv': ";

  const navmap::TelemetryTrack track = navmap::readTelemetryTrack("t.csv");
  FUZZ_CHECK(track.problem.empty() || track.problem.compare(0, name.size(), name) == 0);

  std::vector<navsim::ViewSample> samples;
  const std::string problem = navsim::readTelemetryFlight("t.csv", samples);
  FUZZ_CHECK(problem.empty() || problem.compare(0, name.size(), name) == 0);
  for (size_t i = 1; i < samples.size(); ++i) FUZZ_CHECK(samples[i].time > samples[i - 1].time);
  const auto same = navsim::compareFlights(samples, samples);
  FUZZ_CHECK(same.has_value() == !samples.empty());
  if (same) {
    FUZZ_CHECK(same->compared == samples.size() && same->interpolated == 0);
    FUZZ_CHECK(!(same->altitudeMax > 0) && !(same->horizontalMax > 0));
  }
  return 0;
}
