#include "navmap/core/telemetrytrack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "common/fpfault.h"
#include "common/speedband.h"
#include "common/telemetry.h"
#include "navmap/core/mapform.h"

namespace navmap {

namespace {

// A header line longer than this is not one of navsim's.
constexpr size_t kMaxHeaderLength = 4096;

// Splits one line into its fields (RFC 4180: a field may be quoted, a quote
// within it doubled). False when a quoted field is left open.
bool splitFields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty() && !quoted) {
      inQuotes = quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      quoted = false;
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(std::move(field));
  return !inQuotes;
}

bool toReal(const std::string& s, double& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool getLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

TelemetryTrack readTelemetryTrack(const std::string& path) {
  TelemetryTrack track;
  const std::string name = "telemetry file '" + path + "': ";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    track.problem = name + "cannot be opened";
    return track;
  }
  std::string line;
  if (!getLine(in, line)) {
    track.problem = name + "empty";
    return track;
  }
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  std::vector<std::string> header;
  if (line.size() > kMaxHeaderLength || !splitFields(line, header)) {
    track.problem = name + "no header row of telemetry columns";
    return track;
  }
  // The file's columns in navsim's table of columns.
  std::vector<const nav::TelemetryColumn*> columns;
  for (const std::string& h : header) {
    columns.push_back(nav::telemetryColumn(h));
    if (!columns.back()) {
      track.problem = name + "unknown column '" + h.substr(0, 40) + "'";
      return track;
    }
  }
  // The columns the track is drawn from, and where they are in the file.
  struct Needed {
    const nav::TelemetryColumn* column;
    long index;
  };
  std::array<Needed, 3> needed = {{{nav::telemetryColumn("latitude_deg"), -1},
                                   {nav::telemetryColumn("longitude_deg"), -1},
                                   {nav::telemetryColumn("speed_kmh"), -1}}};
  for (Needed& n : needed) {
    n.index = std::find(columns.begin(), columns.end(), n.column) - columns.begin();
    if (n.index == static_cast<long>(columns.size())) {
      track.problem = name + "missing column '" + n.column->name + "'";
      return track;
    }
  }

  std::vector<std::string> fields;
  for (size_t lineNo = 2; getLine(in, line); ++lineNo) {
    const std::string where = name + "line " + std::to_string(lineNo) + ": ";
    if (!splitFields(line, fields) || fields.size() != header.size()) {
      track.problem = where + "expected " + std::to_string(header.size()) + " fields, found " +
                      std::to_string(fields.size());
      return track;
    }
    nav::FlightSample sample;
    bool numbers = true;
    for (const Needed& n : needed) {
      double v = 0;
      numbers = numbers && toReal(fields[n.index], v);
      if (numbers) n.column->set(sample, v);
    }
    if (!numbers) {
      track.problem = where + "a position or speed that is not a number";
      return track;
    }
    const TrackPosition p{sample.latitude, sample.longitude, sample.speed};
    // Far beyond the globe: its pixel would not be a pixel.
    if (!(std::fabs(p.latitude) <= 1000 && std::fabs(p.longitude) <= 1000)) {
      track.problem = where + "a position off the map";
      return track;
    }
    track.points.push_back(p);
  }
  if (in.bad()) track.problem = name + "read error";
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
