/*
 * Collects flight data for each run through the FlightObserver calls. The constructor opens the
 * telemetry file, checks the track and plot folders and the NMEA target, and drops any output that
 * fails, with one warning. cycle() turns the form's state into a FlightSample on every cycle. It
 * buffers a CSV row that is written out every 300 cycles, keeps a track point when any session
 * file is wanted, and sends GGA and RMC sentences every fifth cycle. runEnd() writes out the
 * buffer and, if a run was flown, writes the session files with the plan as it then stands. Each
 * observer call catches standard exceptions and keeps the floating-point flags as it found them.
 */
#include "navsim/core/flightdata.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>

#include "common/fpfault.h"
#include "common/telemetry.h"
#include "navsim/core/form.h"
#include "navsim/core/geoposition.h"
#include "navsim/core/guidance.h"
#include "navsim/core/nmea.h"
#include "navsim/core/run.h"

namespace navsim {

namespace {

constexpr long kCyclesPerRecord = 300;  // the position record's period: rows are written then
constexpr long kCyclesPerSecond = 5;    // one NMEA fix per simulated second

void appendNumber(std::string& out, double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // If to_chars fails, nothing is appended, leaving an empty field after the comma.
  out.append(buf, ec == std::errc() ? end : buf);
}

// Empty when a file can be created in the folder of `path`; the reason otherwise.
std::string folderProblem(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, so the working folder is checked. Only write permission on the
  // folder is tested, not the file itself.
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

RunEndNotice::~RunEndNotice() {
  // Running in the destructor means the observer hears of the end whether the run returns or
  // unwinds by an exception. With no observer set, nothing happens.
  if (f_.observer) f_.observer->runEnd(f_, r_);
}

FlightSample sampleOf(const TForm1& f, const Run& r) {
  FlightSample s;
  s.t = f.t;
  s.leg = f.ivoy;
  s.north = f.xabs;
  s.east = f.yabs;
  s.altitude = f.z;
  s.latitude = kBaseLatitude;
  s.longitude = kBaseLongitude;
  movePosition(s.latitude, s.longitude, f.xabs, f.yabs);
  // Converts m/s to km/h: 10 m/s becomes 36 km/h.
  s.vx = 3.6 * f.vx;
  s.vy = 3.6 * f.vy;
  s.vz = 3.6 * f.vz;
  s.speed = std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6;
  // Converts radians to degrees: an rz of 1.5708 gives about 90.
  s.heading = f.rz * 180 / 3.1415926535;
  s.mass = f.mas;
  s.oxidiser = f.mascomb;
  s.fuel = f.mascarb;
  // Reads each engine through the member pointers, so the columns follow the order of kEngines.
  for (int i = 0; i < kEngineCount; ++i) s.engines[i] = f.*kEngines[i];
  s.rho = r.rho;
  s.gz = r.gz;
  s.glat = r.glat;
  return s;
}

double horizontalSpeed(const FlightSample& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy); }

std::vector<Waypoint> planWaypoints(const TForm1& f) {
  std::vector<Waypoint> out;
  // Plan rows are 1-based; row 0 of voyage is unused.
  for (int row = 1; row <= kPlanRows; ++row) {
    const double* v = f.voyage[row];
    // A row whose columns 1 to kPlanColumns are all zero ends the plan. If rows 1 to 3 are filled
    // and row 4 is zero, the plan has three waypoints.
    if (std::all_of(v + 1, v + 1 + kPlanColumns, [](double x) { return x == 0; })) break;
    Waypoint w;
    w.leg = row;
    w.north = v[kPlanNorth];
    w.east = v[kPlanEast];
    w.altitude = v[kPlanAltitude];
    w.capture = v[kPlanCapture];
    w.code = static_cast<int>(v[kPlanLegEnd]);
    w.latitude = kBaseLatitude;
    w.longitude = kBaseLongitude;
    movePosition(w.latitude, w.longitude, w.north, w.east);
    out.push_back(w);
    // The hold row is included, then reading stops, even if later rows are filled.
    if (w.code == static_cast<int>(LegEnd::Hold)) break;
  }
  return out;
}

// ---- Telemetry table ----

const std::vector<std::string>& TelemetryCsv::columns() {
  // Built once, on the first call.
  static const std::vector<std::string> names(nav::kTelemetryColumns.begin(), nav::kTelemetryColumns.end());
  return names;
}

std::string TelemetryCsv::headerLine() {
  std::string s;
  for (const std::string& c : columns()) {
    if (!s.empty()) s += ',';
    s += c;
  }
  return s + "\r\n";
}

void TelemetryCsv::appendRow(std::string& out, std::string_view kind, const FlightSample& s) {
  out.append(kind);
  const auto num = [&](double v) {
    out.push_back(',');
    appendNumber(out, v);
  };
  num(s.t);
  out.push_back(',');
  // The leg is written as an integer, not through the real formatting.
  out.append(std::to_string(s.leg));
  for (double v : {s.north, s.east, s.altitude, s.latitude, s.longitude, s.vx, s.vy, s.vz, s.speed, s.heading,
                   s.mass, s.oxidiser, s.fuel})
    num(v);
  for (double v : s.engines) num(v);
  num(s.rho);
  num(s.gz);
  num(s.glat);
  out.append("\r\n");
}

// ---- The observer ----

FlightData::FlightData(const DataOptions& options, SessionWriters writers, std::FILE* err)
    : options_(options), writers_(std::move(writers)), err_(err) {
  // This is the default clock; tests replace it after construction.
  wallClockMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  if (options_.telemetry) {
    telemetry_ = std::fopen(options_.telemetry->c_str(), "wb");
    if (!telemetry_) {
      // telemetry_ stays null, so cycles add no rows and writeTelemetry only clears the buffer.
      warnOnce("telemetry", "cannot write the telemetry file '" + *options_.telemetry + "': " + std::strerror(errno));
    } else {
      rows_ = TelemetryCsv::headerLine();
      // The header is written at once, so the file has it even if no run follows.
      writeTelemetry();
    }
  }
  const auto check = [&](std::optional<std::string>& path, const SessionWriters::Writer& writer, const char* what) {
    if (!path) return;
    // A missing writer counts as unsupported; a path that has a writer still needs a writable
    // folder.
    std::string problem = writer ? folderProblem(*path) : "not supported by this build";
    if (problem.empty()) return;
    warnOnce(*path, std::string("cannot write the ") + what + " '" + *path + "': " + problem);
    // Resetting the path makes writeSessionFile skip this output at each run end.
    path.reset();
  };
  check(options_.kml, writers_.kml, "track file");
  check(options_.gpx, writers_.gpx, "track file");
  check(options_.plot, writers_.plot, "plot");
  // Points are kept only if some session file survives the checks.
  keepPoints_ = options_.kml || options_.gpx || options_.plot;
  if (options_.nmea) {
    std::string host, port, error;
    // When splitHostPort fails, error stays empty and nmea_ stays null.
    if (splitHostPort(*options_.nmea, host, port)) nmea_ = NmeaSender::open(host, port, error);
    if (!nmea_) warnOnce("nmea", "cannot send NMEA sentences to '" + *options_.nmea + "': " + error);
  }
}

FlightData::~FlightData() {
  // Writes out any remaining rows before the file is closed.
  writeTelemetry();
  if (telemetry_) std::fclose(telemetry_);
}

void FlightData::warnOnce(const std::string& key, const std::string& message) {
  // set::insert reports a repeated key, so each key warns at most once. With no err stream, the
  // key is still recorded.
  if (!warned_.insert(key).second || !err_) return;
  std::fprintf(err_, "navsim: warning: %s\n", message.c_str());
  std::fflush(err_);
}

void FlightData::writeTelemetry() {
  if (!telemetry_) {
    rows_.clear();
    return;
  }
  // Succeeds only if the whole buffer is written and the flush succeeds.
  const bool ok = std::fwrite(rows_.data(), 1, rows_.size(), telemetry_) == rows_.size() && std::fflush(telemetry_) == 0;
  rows_.clear();
  if (!ok) {
    warnOnce("telemetry", "cannot write the telemetry file '" + *options_.telemetry + "': " + std::strerror(errno));
    // After a failure the file is closed and telemetry_ becomes null, so no further rows are kept.
    std::fclose(telemetry_);
    telemetry_ = nullptr;
  }
}

void FlightData::buttonPressed(int button) {
  static const char* const kinds[] = {"start", "old", "manual"};
  // Buttons 4 and 5, or any out-of-range number, leave the kind unchanged. The kind labels the
  // next run's rows and track.
  if (button >= 1 && button <= 3) kind_ = kinds[button - 1];
}

void FlightData::cycle(const TForm1& f, const Run& r) {
  nav::FpFlagsGuard keepFlags;
  try {
    // The first cycle after construction or after runEnd starts a new run.
    if (!inRun_) {
      inRun_ = true;
      cycles_ = 0;
      // Backdates the start by the run time. At a wall clock of 10,000 ms and t = 2.5 s, the start
      // is 7,500 ms, so the start plus t gives the wall time of each fix.
      runStartMs_ = wallClockMs() - std::llround(f.t * 1000);
      if (keepPoints_) session_.runs.push_back({kind_, runStartMs_, {}});
    }
    ++cycles_;
    const FlightSample s = sampleOf(f, r);
    if (telemetry_) {
      TelemetryCsv::appendRow(rows_, kind_, s);
      // Rows are written every 300 cycles and at runEnd.
      if (cycles_ % kCyclesPerRecord == 0) writeTelemetry();
    }
    if (keepPoints_) {
      session_.runs.back().points.push_back(
          {s.t, s.leg, s.north, s.east, s.altitude, s.latitude, s.longitude, s.speed, horizontalSpeed(s), s.vz, s.mass});
    }
    // Counted in the run's own cycles: cycles 5, 10, 15 and so on.
    if (nmea_ && cycles_ % kCyclesPerSecond == 0) {
      const NmeaFix fix{runStartMs_ + std::llround(s.t * 1000), s.latitude, s.longitude, s.altitude,
                        horizontalSpeed(s), s.heading};
      for (const std::string& sentence : {ggaSentence(fix), rmcSentence(fix)}) {
        const int e = nmea_->send(sentence);
        // A full send buffer drops the fix quietly; anything else is the
        // host's or the network's, reported once.
        if (e != 0 && e != EAGAIN && e != EWOULDBLOCK && e != ENOBUFS && !warned_.count("nmea"))
          warnOnce("nmea", "cannot send NMEA sentences to '" + *options_.nmea + "': " + std::strerror(e) +
                               " (sending goes on)");
      }
    }
  } catch (const std::exception& e) {
    // The exception is reported once and swallowed, so the run continues.
    warnOnce("cycle", std::string("flight data: ") + e.what());
  }
}

void FlightData::writeSessionFile(const SessionWriters::Writer& writer, const std::optional<std::string>& path) {
  if (!writer || !path) return;
  std::string error;
  if (!writer(session_, *path, error)) warnOnce(*path, "cannot write '" + *path + "': " + error);
}

void FlightData::runEnd(const TForm1& f, const Run&) {
  nav::FpFlagsGuard keepFlags;
  try {
    // A runEnd with no cycle since the last one writes no session files.
    const bool flown = inRun_;
    inRun_ = false;
    writeTelemetry();
    if (!flown || !keepPoints_) return;
    // Every file is rewritten with all runs so far and the plan at this end.
    session_.plan = planWaypoints(f);
    writeSessionFile(writers_.kml, options_.kml);
    writeSessionFile(writers_.gpx, options_.gpx);
    writeSessionFile(writers_.plot, options_.plot);
  } catch (const std::exception& e) {
    warnOnce("end", std::string("flight data: ") + e.what());
  }
}

}  // namespace navsim
