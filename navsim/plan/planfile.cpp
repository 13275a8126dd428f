#include "navsim/plan/planfile.h"

#include <fcntl.h>
#include <libxml/xmlwriter.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <cstring>
#include <filesystem>

#include "common/localereal.h"
#include "common/numreader.h"
#include "common/printable.h"
#include "navsim/core/geoposition.h"
#include "navsim/core/textfile.h"
#include "navsim/campaign/campaign.h"
#include "navsim/plan/planshared.h"

namespace navsim {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kMaxToken = 64;  // the number reader's longest token
constexpr double kPi = 3.1415926535;  // as the position record takes it
constexpr double kEarthRadius = 6378000;  // m, as the position record takes it

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string legName(int index) { return "étape " + std::to_string(index + 1); }

// A number's text with `sep` as its decimal separator.
std::string withSeparator(std::string text, char from, char to) {
  if (from != to)
    for (char& c : text)
      if (c == from) c = to;
  return text;
}

// A fresh layout for a leg written anew: the document's separator and line end.
PlanLineLayout freshLayout(const PlanDocument& doc) {
  PlanLineLayout l;
  l.after.fill(doc.separator);
  l.end = doc.lineEnd;
  return l;
}

namespace {

// The canonical text of an edited number: the shortest that reads back to it.
std::string canonical(double v, char sep) { return withSeparator(shortest(v), '.', sep); }

// ---- Table1.txt and cheminspatial.txt ----

// Reads the numbers of the text files. `table1`: a ',' reads as the decimal
// point, as it does once "conversion" has turned it into one.
std::variant<PlanDocument, PlanReadError> readTextPlan(std::string_view bytes, bool table1, const std::string& file) {
  PlanDocument doc;
  doc.decimalSeparator = table1 ? ',' : '.';
  const size_t z = bytes.find(kCtrlZ);
  const std::string_view body = bytes.substr(0, z);
  const std::string_view afterZ = z == std::string_view::npos ? std::string_view{} : bytes.substr(z);
  const auto error = [&](int line, std::string reason) { return PlanReadError{file, line, std::move(reason)}; };

  size_t pos = 0;
  int line = 1;
  const size_t n = body.size();
  for (;;) {
    const size_t leadStart = pos;
    while (pos < n && isBlank(body[pos])) {
      if (body[pos] == '\n') ++line;
      ++pos;
    }
    if (pos == n) {
      doc.tail = std::string(body.substr(leadStart)) + std::string(afterZ);
      break;
    }
    if (static_cast<int>(doc.legs.size()) == kPlanRows)
      return error(line, "plus de " + std::to_string(kPlanRows) + " étapes : un plan en a au plus " +
                             std::to_string(kPlanRows));
    PlanLeg leg;
    leg.layout.lead = std::string(body.substr(leadStart, pos - leadStart));
    int k = 0;
    for (;;) {
      const size_t start = pos;
      while (pos < n && !isBlank(body[pos])) ++pos;
      const std::string_view token = body.substr(start, pos - start);
      if (k < kPlanLineNumbers) {
        const std::string shown = token.size() > 20 ? std::string(token.substr(0, 20)) + "…" : std::string(token);
        if (token.size() > kMaxToken)
          return error(line, "nombre " + std::to_string(k + 1) + " : « " + shown + " » a plus de 64 caractères");
        std::string point(token);
        if (table1) point = withSeparator(point, ',', '.');
        double v = 0;
        if (!nav::parsePointNumber(point, v))
          return error(line, "nombre " + std::to_string(k + 1) + " : « " + shown + " » n'est pas un nombre" +
                                 (!table1 && token.find(',') != std::string_view::npos
                                      ? " (cheminspatial.txt s'écrit avec des points)"
                                      : ""));
        leg.value[k] = v;
        leg.text[k] = std::string(token);
      }
      ++k;
      const size_t gap = pos;
      while (pos < n && isBlank(body[pos]) && body[pos] != '\n') ++pos;
      const bool lineEnds = pos == n || body[pos] == '\n';
      if (k == kPlanLineNumbers || lineEnds) {
        // The end of the line, through its line feed: after a tenth number,
        // whatever else the line holds is kept as it stands.
        size_t lf = k == kPlanLineNumbers ? body.find('\n', gap) : pos;
        lf = lf == std::string_view::npos ? n : lf + 1;
        if (lf > n) lf = n;
        leg.layout.end = std::string(body.substr(gap, lf - gap));
        pos = lf;
        break;
      }
      leg.layout.after[k - 1] = std::string(body.substr(gap, pos - gap));
    }
    if (k < kPlanColumns)
      return error(line, std::to_string(k) + (k == 1 ? " nombre" : " nombres") +
                             " : une étape en a au moins 8 (nord, est, altitude, vitesses, capture, code de fin)");
    leg.layout.numbers = std::min(k, kPlanLineNumbers);
    for (int i = leg.layout.numbers - 1; i < kPlanLineNumbers; ++i) leg.layout.after[i] = "\t";
    doc.legs.push_back(std::move(leg));
    ++line;
  }
  if (!doc.legs.empty()) {
    const PlanLineLayout& first = doc.legs.front().layout;
    if (first.numbers > 1) doc.separator = first.after[0];
    doc.lineEnd = endsWith(first.end, "\r\n") ? "\r\n" : "\n";
  } else {
    doc.lineEnd = bytes.find("\r\n") != std::string_view::npos || bytes.find('\n') == std::string_view::npos ? "\r\n" : "\n";
  }
  return doc;
}

// The legs written with `sep` as decimal separator, then the tail.
std::string writeTextPlan(const PlanDocument& doc, char sep) {
  std::string out;
  for (size_t i = 0; i < doc.legs.size(); ++i) {
    const PlanLeg& leg = doc.legs[i];
    const PlanLineLayout& l = leg.layout;
    out += l.lead;
    for (int k = 0; k < l.numbers; ++k) {
      out += leg.text[k].empty() ? canonical(leg.value[k], sep) : withSeparator(leg.text[k], doc.decimalSeparator, sep);
      out += k + 1 < l.numbers ? l.after[k] : l.end;
    }
    // A line that ended the file without a line feed, now followed by another.
    if (i + 1 < doc.legs.size() && l.end.find('\n') == std::string::npos) out += doc.lineEnd;
  }
  out += doc.tail;
  return out;
}

// ---- QGC WPL 110 waypoints ----
//
// One row a line, tab separated: index, current, frame, command, p1..p4,
// latitude, longitude, altitude, autocontinue. The row of index 0 is the
// home position: kept as it was read and written back, or the base point
// when the plan did not come from a waypoints file. The other rows, in the
// order of the file:
//   command 178 (change speed) sets the speed limits of the legs after it,
//     p1 the kind (0 air or 1 ground speed: the horizontal limit; 2 climb,
//     3 descent: the vertical limit, climb first), p2 the speed in m/s
//     (below 0: no change); a leg before any gets 60 km/h horizontally and
//     40 km/h vertically (the sample plan's);
//   every other row is a leg:
//   latitude, longitude <-> north, east of the base point (the position
//     record's formula, geoposition.h, and its inverse), read back rounded
//     to what the texts held (a latitude with d decimals, 1e-d degree, is
//     about 1.1e5 x 1e-d m: north to d - 5 decimals);
//   altitude <-> the planned altitude (frame 3, relative to the home's
//     ground, on writing; frames 0, 3 and 10 are read as they stand);
//   command 16 (waypoint) <-> a leg that ends within its capture distance
//     (codes 1 to 5), p2 (acceptance radius) <-> capture distance, p3 <->
//     the leg-end code when it is 1, 3, 4 or 5 (0, or any other value, is
//     code 2, the plain waypoint's);
//   commands 17 (loiter unlimited) and 21 (land) <-> a hold leg (code 6),
//     p3 (loiter radius; p2 for land is not a radius and reads as 0)
//     <-> capture distance.
// A plan written by navsim so reads back as the same flight; the columns the
// program ignores (6, 9 and 10) are not kept and read as 0.
constexpr const char* kWaypointsHeader = "QGC WPL 110";
constexpr int kWaypointCommand = 16, kLoiterCommand = 17, kLandCommand = 21, kChangeSpeedCommand = 178;
// The kinds of speed of a change-speed row.
constexpr int kAirSpeed = 0, kGroundSpeed = 1, kClimbSpeed = 2, kDescentSpeed = 3;

// North and east of the base point of a latitude and longitude: the
// position record's formula solved for them.
void northEastOf(double latitude, double longitude, double& north, double& east) {
  north = (latitude - kBaseLatitude) * kPi / 180 * kEarthRadius;
  east = (longitude - kBaseLongitude) * std::cos(kPi * latitude / 180) * kPi / 180 * kEarthRadius;
}

// `v` rounded to `decimals` decimals, when that many are within a double's
// reach; as it is otherwise.
double roundedTo(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  const double scale = std::pow(10.0, decimals);
  const double scaled = v * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p52) return v;
  return std::round(scaled) / scale;
}

// How many decimals a number's text holds: digits after the point, less
// its exponent ("47.3509" 4, "4.5e-3" 4).
int decimalsOf(std::string_view text) {
  const size_t point = text.find('.');
  const size_t exp = text.find_first_of("eE");
  int decimals = 0;
  if (point != std::string_view::npos)
    decimals = static_cast<int>((exp == std::string_view::npos ? text.size() : exp) - point - 1);
  if (exp != std::string_view::npos) {
    int e = 0;
    std::string_view digits = text.substr(exp + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), e);
    decimals -= negative ? -e : e;
  }
  return decimals;
}

// North (or east) read from a latitude (or longitude) written with
// `decimals` decimals: rounded to what the text held.
double metresHeldBy(double metres, int decimals) { return roundedTo(metres, decimals - 5); }

// A speed limit in km/h from a change-speed row's m/s, to the micro-km/h.
double kmhOfMetresPerSecond(double ms) { return roundedTo(ms * 3.6, 6); }

std::vector<std::string_view> tabFields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= line.size()) {
    const size_t t = line.find('\t', i);
    const size_t e = t == std::string_view::npos ? line.size() : t;
    out.push_back(line.substr(i, e - i));
    if (t == std::string_view::npos) break;
    i = t + 1;
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::variant<PlanDocument, PlanReadError> readWaypoints(std::string_view bytes, const std::string& file) {
  PlanDocument doc;
  doc.decimalSeparator = '.';
  doc.separator = "\t";
  doc.lineEnd = "\r\n";
  const auto error = [&](int line, std::string reason) { return PlanReadError{file, line, std::move(reason)}; };
  size_t pos = 0;
  int line = 0;
  bool first = true;
  // The speed limits the change-speed rows set for the legs after them.
  double horizontalLimit = kDefaultHorizontalLimit, verticalLimit = kDefaultVerticalLimit;
  bool climbGiven = false;
  while (pos < bytes.size()) {
    ++line;
    const size_t lf = bytes.find('\n', pos);
    const size_t e = lf == std::string_view::npos ? bytes.size() : lf;
    const std::string_view raw = bytes.substr(pos, e - pos);
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const std::string_view text = trimmed(raw);
    if (first) {
      if (text.substr(0, std::strlen(kWaypointsHeader)) != kWaypointsHeader || trimmed(text.substr(11)) != "")
        return error(line, "en-tête « QGC WPL 110 » attendu");
      first = false;
      continue;
    }
    if (text.empty()) continue;
    const std::vector<std::string_view> f = tabFields(text);
    if (f.size() != 12)
      return error(line, std::to_string(f.size()) + " champs séparés par des tabulations : il en faut 12 "
                                                    "(index, courant, repère, commande, p1 à p4, latitude, "
                                                    "longitude, altitude, enchaînement)");
    double v[12];
    for (int i = 0; i < 12; ++i) {
      const std::string_view t = trimmed(f[i]);
      if (t.size() > kMaxToken || !nav::parsePointNumber(t, v[i]))
        return error(line, "champ " + std::to_string(i + 1) + " : « " + std::string(t.substr(0, 20)) +
                               " » n'est pas un nombre");
    }
    const double index = v[0], frame = v[2], command = v[3], lat = v[8], lon = v[9], alt = v[10];
    if (index == 0 && doc.legs.empty() && doc.waypointsHome.empty()) {
      doc.waypointsHome = std::string(text);
      continue;
    }
    if (command == kChangeSpeedCommand) {
      const double kind = v[4], speed = v[5];
      if (kind != kAirSpeed && kind != kGroundSpeed && kind != kClimbSpeed && kind != kDescentSpeed)
        return error(line, "type de vitesse " + shortest(kind) + " non pris en charge (0 air, 1 sol, 2 montée, 3 descente)");
      if (speed >= 0) {
        if (kind == kAirSpeed || kind == kGroundSpeed)
          horizontalLimit = kmhOfMetresPerSecond(speed);
        else if (kind == kClimbSpeed || !climbGiven)
          verticalLimit = kmhOfMetresPerSecond(speed);
        if (kind == kClimbSpeed) climbGiven = true;
      }
      continue;
    }
    if (frame != 0 && frame != 3 && frame != 10)
      return error(line, "repère " + shortest(frame) + " non pris en charge (0, 3 ou 10)");
    if (command != kWaypointCommand && command != kLoiterCommand && command != kLandCommand)
      return error(line, "commande " + shortest(command) +
                             " non prise en charge (16 point de passage, 17 attente, 21 atterrissage, "
                             "178 changement de vitesse)");
    if (!(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180))
      return error(line, "latitude ou longitude hors des bornes");
    if (static_cast<int>(doc.legs.size()) == kPlanRows)
      return error(line, "plus de " + std::to_string(kPlanRows) + " étapes : un plan en a au plus " +
                             std::to_string(kPlanRows));
    PlanLeg leg;
    leg.layout = freshLayout(doc);
    double north = 0, east = 0;
    northEastOf(lat, lon, north, east);
    leg.value[kPlanNorth - 1] = metresHeldBy(north, decimalsOf(trimmed(f[8])));
    leg.value[kPlanEast - 1] = metresHeldBy(east, decimalsOf(trimmed(f[9])));
    leg.value[kPlanAltitude - 1] = alt;
    leg.value[kPlanHorizontalLimit - 1] = horizontalLimit;
    leg.value[kPlanVerticalLimit - 1] = verticalLimit;
    const bool hold = command != kWaypointCommand;
    leg.value[kPlanCapture - 1] = command == kWaypointCommand ? v[5] : command == kLoiterCommand ? v[6] : 0;
    const double p3 = v[6];
    const bool ownCode = p3 == static_cast<int>(LegEnd::Within3D) || p3 == static_cast<int>(LegEnd::AtAltitude) ||
                         p3 == static_cast<int>(LegEnd::OnHeading) || p3 == static_cast<int>(LegEnd::WithinAndSlow);
    leg.value[kPlanLegEnd - 1] =
        hold ? static_cast<int>(LegEnd::Hold) : ownCode ? p3 : static_cast<int>(LegEnd::WithinHorizontal);
    doc.legs.push_back(std::move(leg));
  }
  if (first) return error(1, "fichier vide : en-tête « QGC WPL 110 » attendu");
  return doc;
}

// The texts of a waypoint's latitude and longitude: as many decimals (from
// 11) as reading them back needs to give `north` and `east` again.
std::pair<std::string, std::string> latLonTexts(double north, double east) {
  double lat = kBaseLatitude, lon = kBaseLongitude;
  movePosition(lat, lon, north, east);
  std::pair<std::string, std::string> texts;
  for (int decimals = 11; decimals <= 16; ++decimals) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%.*f", decimals, lat);
    std::snprintf(b, sizeof b, "%.*f", decimals, lon);
    texts = {a, b};
    double readLat = 0, readLon = 0, n = 0, e = 0;
    if (!nav::parsePointNumber(texts.first, readLat) || !nav::parsePointNumber(texts.second, readLon)) break;
    northEastOf(readLat, readLon, n, e);
    if (metresHeldBy(n, decimals) == north && metresHeldBy(e, decimals) == east) break;
  }
  return texts;
}

std::string writeWaypoints(const PlanDocument& doc) {
  std::string out = std::string(kWaypointsHeader) + "\r\n";
  int index = 0;
  // A row of numbers, then a latitude, a longitude and what follows them.
  const auto row = [&out](std::initializer_list<double> values, const std::pair<std::string, std::string>* at = nullptr,
                          std::initializer_list<double> after = {}) {
    bool firstField = true;
    const auto field = [&](const std::string& text) {
      if (!firstField) out += '\t';
      out += text;
      firstField = false;
    };
    for (double v : values) field(shortest(v));
    if (at) {
      field(at->first);
      field(at->second);
    }
    for (double v : after) field(shortest(v));
    out += "\r\n";
  };
  if (!doc.waypointsHome.empty())
    out += doc.waypointsHome + "\r\n";
  else
    row({0, 1, 0, kWaypointCommand, 0, 0, 0, 0, kBaseLatitude, kBaseLongitude, 0, 1});
  // The limits in force: each changes by a change-speed row before the first
  // leg that has another.
  std::optional<double> horizontal, vertical;
  for (size_t i = 0; i < doc.legs.size(); ++i) {
    const PlanLeg& leg = doc.legs[i];
    const auto speed = [&](int kind, double kmh) {
      row({static_cast<double>(++index), 0, 2, kChangeSpeedCommand, static_cast<double>(kind), kmh / 3.6, -1, 0, 0,
           0, 0, 1});
    };
    if (horizontal != leg.at(kPlanHorizontalLimit)) {
      horizontal = leg.at(kPlanHorizontalLimit);
      speed(kGroundSpeed, *horizontal);
    }
    if (vertical != leg.at(kPlanVerticalLimit)) {
      vertical = leg.at(kPlanVerticalLimit);
      speed(kClimbSpeed, *vertical);
      speed(kDescentSpeed, *vertical);
    }
    const double code = leg.at(kPlanLegEnd);
    const bool hold = code == static_cast<int>(LegEnd::Hold);
    const double capture = leg.at(kPlanCapture);
    const double p3 = hold ? capture : code == static_cast<int>(LegEnd::WithinHorizontal) ? 0 : code;
    const std::pair<std::string, std::string> at = latLonTexts(leg.at(kPlanNorth), leg.at(kPlanEast));
    row({static_cast<double>(++index), 0, 3, static_cast<double>(hold ? kLoiterCommand : kWaypointCommand), 0,
         hold ? 0 : capture, p3, 0},
        &at, {leg.at(kPlanAltitude), 1});
  }
  return out;
}

// ---- GPX route, through libxml2's writer ----

std::string writeGpx(const PlanDocument& doc) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
  const auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, x("  "));
  xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
  xmlTextWriterStartElement(w, x("gpx"));
  xmlTextWriterWriteAttribute(w, x("xmlns"), x("http://www.topografix.com/GPX/1/1"));
  xmlTextWriterWriteAttribute(w, x("version"), x("1.1"));
  xmlTextWriterWriteAttribute(w, x("creator"), x("navsim"));
  xmlTextWriterStartElement(w, x("rte"));
  xmlTextWriterWriteElement(w, x("name"), x("plan de vol"));
  for (size_t i = 0; i < doc.legs.size(); ++i) {
    const PlanLeg& leg = doc.legs[i];
    double lat = kBaseLatitude, lon = kBaseLongitude;
    movePosition(lat, lon, leg.at(kPlanNorth), leg.at(kPlanEast));
    xmlTextWriterStartElement(w, x("rtept"));
    xmlTextWriterWriteAttribute(w, x("lat"), x(shortest(lat).c_str()));
    xmlTextWriterWriteAttribute(w, x("lon"), x(shortest(lon).c_str()));
    xmlTextWriterWriteElement(w, x("ele"), x(shortest(leg.at(kPlanAltitude)).c_str()));
    xmlTextWriterWriteElement(w, x("name"), x(legName(static_cast<int>(i)).c_str()));
    const std::string desc = "fin : " + std::string(legEndName(leg.at(kPlanLegEnd))) + ", capture " +
                             shortest(leg.at(kPlanCapture)) + " m";
    xmlTextWriterWriteElement(w, x("desc"), x(desc.c_str()));
    xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndDocument(w);
  xmlFreeTextWriter(w);
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  return out;
}

// At most kPlanFileCap + 1 bytes of `path`: enough to refuse a longer file
// without reading it whole.
std::optional<PlanReadError> readCapped(const std::string& path, std::string& bytes) {
  // Not blocking: a pipe without a writer is refused below, never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return PlanReadError{path, 0, errno == ENOENT ? "introuvable" : std::string("illisible : ") + std::strerror(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return PlanReadError{path, 0, "pas un fichier ordinaire"};
  }
  char buf[65536];
  while (bytes.size() <= kPlanFileCap) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int e = errno;
      ::close(fd);
      return PlanReadError{path, 0, std::string("illisible : ") + std::strerror(e)};
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace

std::string PlanReadError::message() const {
  const std::string name = nav::printable(file);
  return line > 0 ? name + ", ligne " + std::to_string(line) + " : " + reason : name + " : " + reason;
}

std::optional<PlanFormat> planFormatOf(const std::string& path) {
  const std::string name = lower(std::filesystem::path(path).filename().string());
  if (name == "table1.txt") return PlanFormat::Table1;
  if (name == "cheminspatial.txt") return PlanFormat::Cheminspatial;
  if (endsWith(name, ".waypoints")) return PlanFormat::Waypoints;
  if (endsWith(name, ".gpx")) return PlanFormat::Gpx;
  return std::nullopt;
}

PlanFormat planFormatOfText(std::string_view bytes) {
  const std::string_view body = bytes.substr(0, bytes.find(kCtrlZ));
  return body.find(',') != std::string_view::npos ? PlanFormat::Table1 : PlanFormat::Cheminspatial;
}

const char* planFormatName(PlanFormat f) {
  switch (f) {
    case PlanFormat::Table1: return "Table1.txt";
    case PlanFormat::Cheminspatial: return "cheminspatial.txt";
    case PlanFormat::Waypoints: return "QGC WPL 110 (.waypoints)";
    case PlanFormat::Gpx: return "GPX (.gpx)";
  }
  return "?";
}

std::variant<PlanDocument, PlanReadError> readPlan(std::string_view bytes, PlanFormat format,
                                                  const std::string& fileName) {
  if (bytes.size() > kPlanFileCap)
    return PlanReadError{fileName, 0, "fichier de plus de " + std::to_string(kPlanFileCap) + " octets : pas un plan"};
  switch (format) {
    case PlanFormat::Table1: return readTextPlan(bytes, true, fileName);
    case PlanFormat::Cheminspatial: return readTextPlan(bytes, false, fileName);
    case PlanFormat::Waypoints: return readWaypoints(bytes, fileName);
    case PlanFormat::Gpx: break;
  }
  return PlanReadError{fileName, 0, "un plan s'écrit en GPX mais ne s'en lit pas"};
}

std::variant<PlanDocument, PlanReadError> readPlanFile(const std::string& path, PlanFormat format) {
  std::string bytes;
  if (std::optional<PlanReadError> e = readCapped(path, bytes)) return *e;
  return readPlan(bytes, format, path);
}

std::string conversionOf(std::string_view table1) {
  std::string text(table1.substr(0, table1.find(kCtrlZ)));
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

std::string writePlan(const PlanDocument& doc, PlanFormat format) {
  switch (format) {
    case PlanFormat::Table1: return writeTextPlan(doc, ',');
    case PlanFormat::Cheminspatial:
      return doc.decimalSeparator == ',' ? conversionOf(writeTextPlan(doc, ',')) : writeTextPlan(doc, '.');
    case PlanFormat::Waypoints: return writeWaypoints(doc);
    case PlanFormat::Gpx: return writeGpx(doc);
  }
  return {};
}

std::optional<std::string> savePlan(const PlanDocument& doc, const std::string& folder) {
  const std::filesystem::path dir(folder);
  const std::string table1 = writePlan(doc, PlanFormat::Table1);
  const std::pair<const char*, std::string> files[] = {{"Table1.txt", table1},
                                                       {"cheminspatial.txt", conversionOf(table1)}};
  for (const auto& [name, bytes] : files) {
    int error = 0;
    if (!replaceFileAtomically((dir / name).string(), bytes, &error))
      return std::string(name) + " non écrit : " + std::strerror(error);
  }
  return std::nullopt;
}

const char* whatFormatLeavesOut(PlanFormat f) {
  if (f == PlanFormat::Gpx)
    return "une route GPX ne garde que les points de passage et leurs altitudes : les limites de vitesse, les "
           "distances de capture et les codes de fin d'étape n'y sont pas";
  return nullptr;
}

int convertPlan(const std::string& in, const std::string& out, std::FILE* err) {
  std::optional<PlanFormat> from = planFormatOf(in);
  const std::optional<PlanFormat> to = planFormatOf(out);
  const bool inText = endsWith(lower(in), ".txt");
  if ((!from && !inText) || from == PlanFormat::Gpx) {
    std::fprintf(err, "error: %s : %s\n", in.c_str(),
                 from == PlanFormat::Gpx ? "un plan s'écrit en GPX mais ne s'en lit pas"
                                         : "pas un plan (Table1.txt, cheminspatial.txt, .txt, .waypoints)");
    return 2;
  }
  if (!to) {
    std::fprintf(err, "error: %s : %s\n", out.c_str(),
                 "pas un nom de plan (Table1.txt, cheminspatial.txt, .waypoints, .gpx)");
    return 2;
  }
  // Another .txt is read as Table1.txt when it holds a decimal comma.
  std::string bytes;
  std::variant<PlanDocument, PlanReadError> read = PlanReadError{};
  if (std::optional<PlanReadError> e = readCapped(in, bytes))
    read = *e;
  else
    read = readPlan(bytes, from ? *from : planFormatOfText(bytes), in);
  if (const PlanReadError* e = std::get_if<PlanReadError>(&read)) {
    std::fprintf(err, "error: %s\n", e->message().c_str());
    return 1;
  }
  const PlanDocument& doc = std::get<PlanDocument>(read);
  bool refused = false;
  for (const PlanCheck& c : checkPlan(doc)) {
    std::fprintf(err, "%s: %s : %s\n", c.refused ? "error" : "warning", in.c_str(), c.message.c_str());
    refused = refused || c.refused;
  }
  if (refused) return 1;
  int error = 0;
  if (!replaceFileAtomically(out, writePlan(doc, *to), &error)) {
    std::fprintf(err, "error: %s : non écrit : %s\n", out.c_str(), std::strerror(error));
    return 1;
  }
  if (const char* lost = whatFormatLeavesOut(*to)) std::fprintf(err, "warning: %s : %s\n", out.c_str(), lost);
  return 0;
}

}  // namespace navsim
