#pragma once
// The whole track of a navsim telemetry file over the map: a polyline
// through every cycle's position, each segment in the speed colour of its
// end, as "View later" draws its segments.

#include <string>
#include <vector>

#include "common/canvas.h"

namespace navmap {

struct TrackPosition {
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east
  double speed = 0;      // total speed, km/h
};

struct TelemetryTrack {
  std::vector<TrackPosition> points;  // the rows read before any problem
  std::string problem;                // empty when the whole file was read
};

// Reads a telemetry table: a header naming the columns navsim writes (the
// latitude, longitude and speed columns must be there, no unknown column may
// be), then rows of as many comma-separated fields, each position and speed
// a finite number. Reading stops at the first row that does not fit, with the
// reason in `problem`, which names the file and the line and quotes the
// file's text with its unprintable bytes escaped. Only a plain file is read,
// line by line with a cap on a line's length, so a pipe never makes it wait
// and a file of any size without a line end is given up after a few
// kilobytes.
TelemetryTrack readTelemetryTrack(const std::string& path);

// Draws the points at the scale of "View later" and puts the pen back as it
// was (colour, width, position), so that the next "View later" goes on from
// where "init" left it.
void drawTrack(nav::Canvas& canvas, const std::vector<TrackPosition>& points);

// Reads and draws the track of `path`; a problem with the file ends in a
// ClickError after what could be read has been drawn.
void drawTelemetryTrack(nav::Canvas& canvas, const std::string& path);

}  // namespace navmap
