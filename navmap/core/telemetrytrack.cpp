#include "navmap/core/telemetrytrack.h"

#include <cmath>

#include "common/fpfault.h"
#include "common/speedband.h"
#include "common/telemetry.h"
#include "navmap/core/mapform.h"

namespace navmap {

TelemetryTrack readTelemetryTrack(const std::string& path) {
  TelemetryTrack track;
  track.problem = nav::readTelemetry(path, {"latitude_deg", "longitude_deg", "speed_kmh"}, "a position or speed",
                                     [&](const nav::FlightSample& s) -> std::string {
                                       const TrackPosition p{s.latitude, s.longitude, s.speed};
                                       // Far beyond the globe: its pixel would not be a pixel.
                                       if (!(std::fabs(p.latitude) <= 1000 && std::fabs(p.longitude) <= 1000))
                                         return "a position off the map";
                                       track.points.push_back(p);
                                       return {};
                                     });
  return track;
}

void drawTrack(nav::Canvas& canvas, const std::vector<TrackPosition>& points) {
  nav::FpFlagsGuard keepFlags;
  const nav::TColor colour = canvas.penColor();
  const int width = canvas.penWidth();
  const nav::TPoint pos = canvas.penPos();
  canvas.setPenWidth(5);
  bool drawn = false;
  for (size_t i = 0; i < points.size(); ++i) {
    const nav::TPoint p = trackPixel(points[i].latitude, points[i].longitude);
    const nav::TColor c = nav::speedBandColour(points[i].speed);
    if (i == 0) {
      canvas.moveTo(p.x, p.y);
    } else if (!(p == canvas.penPos())) {
      // Many cycles fall on one pixel: only the moves to another pixel are
      // drawn, each in the colour of the speed at its end.
      canvas.setPenColor(c);
      canvas.lineTo(p.x, p.y);
      drawn = true;
    }
  }
  // A track within one pixel (a flight of a few kilometres) still shows, as
  // a dot in the colour of its last speed.
  if (!drawn && !points.empty()) {
    canvas.setPenColor(nav::speedBandColour(points.back().speed));
    const nav::TPoint p = canvas.penPos();
    canvas.lineTo(p.x + 1, p.y);
  }
  canvas.setPenColor(colour);
  canvas.setPenWidth(width);
  canvas.moveTo(pos.x, pos.y);
}

void drawTelemetryTrack(nav::Canvas& canvas, const std::string& path) {
  const TelemetryTrack track = readTelemetryTrack(path);
  drawTrack(canvas, track.points);
  if (!track.problem.empty()) throw nav::ClickError(track.problem);
}

}  // namespace navmap
