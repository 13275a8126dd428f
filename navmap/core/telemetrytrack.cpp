#include "navmap/core/telemetrytrack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "common/fpfault.h"
#include "common/linereader.h"
#include "common/printable.h"
#include "common/speedband.h"
#include "common/telemetry.h"
#include "navmap/core/mapform.h"

namespace navmap {

namespace {

// A header line longer than this is not one of navsim's (its header is some
// 300 bytes), and neither is a longer row (some 800 bytes at most): reading
// stops there, so that a file of any size without a line end costs no more.
constexpr size_t kMaxHeaderLength = 4096;
constexpr size_t kMaxRowLength = 4096;
// How much of a field a message quotes.
constexpr size_t kQuotedLength = 40;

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

// A text of the file as a message shows it: its start, quoted, with every
// byte that could act on a terminal escaped.
std::string quoted(const std::string& text) {
  std::string q = "'";
  q += nav::printable(text.substr(0, kQuotedLength));
  q += text.size() > kQuotedLength ? "...'" : "'";
  return q;
}

std::string openProblem(int error) {
  if (error == EISDIR) return "cannot be opened: a folder";
  if (error == EINVAL) return "cannot be opened: not a plain file";
  return std::string("cannot be opened: ") + std::strerror(error);
}

}  // namespace

TelemetryTrack readTelemetryTrack(const std::string& path) {
  // The number parser's own flags (a value beyond the range of doubles) are
  // not a fault of the click: the file's values are checked here instead.
  nav::FpFlagsGuard keepFlags;
  TelemetryTrack track;
  const std::string name = "telemetry file '" + nav::printable(path) + "': ";
  nav::LineReader in(path);
  if (in.error()) {
    track.problem = name + openProblem(in.error());
    return track;
  }
  std::string line;
  switch (in.next(line, kMaxHeaderLength)) {
    case nav::LineReader::Result::Line:
      break;
    case nav::LineReader::Result::End:
      track.problem = name + "empty";
      return track;
    case nav::LineReader::Result::TooLong:
      track.problem = name + "no header row of telemetry columns (no line end in its first " +
                      std::to_string(kMaxHeaderLength) + " bytes)";
      return track;
    case nav::LineReader::Result::ReadError:
      track.problem = name + "read error: " + std::strerror(in.error());
      return track;
  }
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  std::vector<std::string> header;
  if (!splitFields(line, header)) {
    track.problem = name + "no header row of telemetry columns";
    return track;
  }
  // The file's columns in navsim's table of columns.
  std::vector<const nav::TelemetryColumn*> columns;
  for (const std::string& h : header) {
    columns.push_back(nav::telemetryColumn(h));
    if (!columns.back()) {
      track.problem = name + "unknown column " + quoted(h);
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
  for (size_t lineNo = 2;; ++lineNo) {
    const std::string where = name + "line " + std::to_string(lineNo) + ": ";
    const nav::LineReader::Result r = in.next(line, kMaxRowLength);
    if (r == nav::LineReader::Result::End) break;
    if (r == nav::LineReader::Result::TooLong) {
      track.problem = where + "longer than " + std::to_string(kMaxRowLength) + " bytes";
      return track;
    }
    if (r == nav::LineReader::Result::ReadError) {
      track.problem = where + "read error: " + std::strerror(in.error());
      return track;
    }
    if (!splitFields(line, fields) || fields.size() != header.size()) {
      track.problem = where + "expected " + std::to_string(header.size()) + " fields, found " +
                      std::to_string(fields.size());
      return track;
    }
    nav::FlightSample sample;
    for (const Needed& n : needed) {
      const std::string& field = fields[static_cast<size_t>(n.index)];
      double v = 0;
      if (!toReal(field, v)) {
        track.problem = where + "a position or speed that is not a number: " + n.column->name + " " + quoted(field);
        return track;
      }
      // nan or inf: no pixel and no colour stand for it.
      if (!std::isfinite(v)) {
        track.problem =
            where + "a position or speed that is not a finite number: " + n.column->name + " " + quoted(field);
        return track;
      }
      n.column->set(sample, v);
    }
    const TrackPosition p{sample.latitude, sample.longitude, sample.speed};
    // Far beyond the globe: its pixel would not be a pixel.
    if (!(std::fabs(p.latitude) <= 1000 && std::fabs(p.longitude) <= 1000)) {
      track.problem = where + "a position off the map";
      return track;
    }
    track.points.push_back(p);
  }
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
