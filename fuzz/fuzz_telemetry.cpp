// The telemetry reader on any file, as navmap's "View later" and the flight
// view's comparison read it. navmap: the track is drawn or the click ends
// with the file's own error (naming the file, with no byte that could act on
// a terminal), never a floating-point fault, a crash or an exception of
// another kind; every point read is a finite position on the globe's scale.
// The comparison: its samples in a session time that goes on, and a flight
// compared with itself gives no difference.

#include <cmath>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/raster.h"
#include "fuzzcheck.h"
#include "navmap/core/telemetrytrack.h"
#include "navsim/flightview/flightcompare.h"

namespace {

const std::string kName = "telemetry file 't.csv': ";

void checkMessage(const std::string& message) {
  FUZZ_CHECK(message.rfind(kName, 0) == 0);
  for (const char c : message) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  fuzz::writeFile("t.csv", fuzz::asText(data, size));

  nav::fpClear();
  const navmap::TelemetryTrack track = navmap::readTelemetryTrack("t.csv");
  FUZZ_CHECK(nav::fpRaised() == 0);
  if (!track.problem.empty()) checkMessage(track.problem);
  for (const navmap::TrackPosition& p : track.points) {
    FUZZ_CHECK(std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::isfinite(p.speed));
    FUZZ_CHECK(std::fabs(p.latitude) <= 1000 && std::fabs(p.longitude) <= 1000);
  }

  // As "init" draws it: a small canvas, clipped like the window's.
  static nav::RasterCanvas canvas(320, 240, nav::clBtnFace);
  try {
    navmap::drawTelemetryTrack(canvas, "t.csv");
    FUZZ_CHECK(track.problem.empty());
  } catch (const nav::ClickError& e) {
    FUZZ_CHECK(e.what() == track.problem);
  }
  FUZZ_CHECK(nav::fpRaised() == 0);

  // As the flight view's "comparer…" reads it.
  std::vector<navsim::ViewSample> samples;
  const std::string problem = navsim::readTelemetryFlight("t.csv", samples);
  if (!problem.empty()) checkMessage(problem);
  for (size_t i = 1; i < samples.size(); ++i) FUZZ_CHECK(samples[i].time > samples[i - 1].time);
  const auto same = navsim::compareFlights(samples, samples);
  FUZZ_CHECK(same.has_value() == !samples.empty());
  if (same) {
    FUZZ_CHECK(same->compared == samples.size() && same->interpolated == 0);
    FUZZ_CHECK(!(same->altitudeMax > 0) && !(same->horizontalMax > 0));
  }
  FUZZ_CHECK(nav::fpRaised() == 0);
  return 0;
}
