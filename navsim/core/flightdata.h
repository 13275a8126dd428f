#pragma once
// Flight data: what a run leaves besides the files and texts of the runs
// themselves. A per-cycle telemetry table (CSV), a live position stream for
// other programs (NMEA sentences over UDP), and the session's samples for the
// track files and the plot, which the Qt layer writes after each run.
//
// The runs reach all of it through one observer on TForm1: one call per
// cycle from the shared cycle loop and one when a run ends, however it ends.
// Nothing here changes the simulator's state, its files or its texts, and the
// floating-point work it does inside a click leaves the fault flags as it
// found them.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataoptions.h"

namespace navsim {

class TForm1;
struct Run;
class NmeaSender;

class FlightObserver {
 public:
  virtual ~FlightObserver() = default;
  // Button n (1..5) was pressed; buttons 1 to 3 start the start, old-
  // regulation and manual-copy runs.
  virtual void buttonPressed(int button) = 0;
  // After every cycle of a run, with the state that cycle left.
  virtual void cycle(const TForm1& f, const Run& r) = 0;
  // Once a run has ended, by its time, the stop zone, a close or a fault.
  virtual void runEnd(const TForm1& f, const Run& r) = 0;
};

// Tells the observer of `f`, if any, that the run has ended, when it goes out
// of scope (the run ends normally or by an exception).
class RunEndNotice {
 public:
  RunEndNotice(const TForm1& f, const Run& r) : f_(f), r_(r) {}
  ~RunEndNotice();
  RunEndNotice(const RunEndNotice&) = delete;
  RunEndNotice& operator=(const RunEndNotice&) = delete;

 private:
  const TForm1& f_;
  const Run& r_;
};

// The state of one cycle, in the units of the outputs.
struct FlightSample {
  double t = 0;                          // run time, s
  int leg = 0;                           // current leg (ivoy)
  double north = 0, east = 0;            // from the base point, m
  double altitude = 0;                   // m
  double latitude = 0, longitude = 0;    // degrees north, degrees east
  double vx = 0, vy = 0, vz = 0;         // speeds along the vehicle's axes and up, km/h
  double speed = 0;                      // total speed, km/h
  double heading = 0;                    // degrees from north toward east
  double mass = 0, oxidiser = 0, fuel = 0;  // kg
  double engines[8] = {};                // motzag .. motxrd, N
  double rho = 0;                        // air density, kg/m^3
  double gz = 0, glat = 0;               // felt accelerations, m/s^2
};

FlightSample sampleOf(const TForm1& f, const Run& r);

// Horizontal speed of a sample, km/h.
double horizontalSpeed(const FlightSample& s);

// What the track files and the plot show of one cycle.
struct TrackPoint {
  double t = 0;            // run time, s
  int leg = 0;
  double north = 0, east = 0, altitude = 0;  // m
  double latitude = 0, longitude = 0;        // degrees
  double speed = 0;        // total, km/h
  double horizontal = 0;   // horizontal, km/h
  double vertical = 0;     // km/h, up positive
  double mass = 0;         // kg
};

// A waypoint of the flight plan: a row of the plan table.
struct Waypoint {
  int leg = 0;
  double north = 0, east = 0, altitude = 0;  // m
  double capture = 0;                        // capture distance, m
  int code = 0;                              // leg-end code
  double latitude = 0, longitude = 0;        // degrees
};

// Every run of the program's session so far.
struct FlightSession {
  struct RunTrack {
    std::string kind;       // start, old or manual
    int64_t startMs = 0;    // wall clock at the run's start, ms since 1970 (UTC)
    std::vector<TrackPoint> points;
  };
  std::vector<RunTrack> runs;
  // The plan's waypoints when the latest run ended: rows from the first up to
  // the hold (code 6) or the last row that is not all zeros.
  std::vector<Waypoint> plan;
};

std::vector<Waypoint> planWaypoints(const TForm1& f);

using nav::DataOptions;
using nav::setDataOption;
using nav::splitHostPort;

// Writers of the session files that need the toolkit; each returns false
// with a reason when the file could not be written.
struct SessionWriters {
  using Writer = std::function<bool(const FlightSession&, const std::string& path, std::string& error)>;
  Writer kml, gpx, plot;
};

// The per-cycle table: a header, then one row per cycle, comma-separated,
// CRLF line ends, numbers in their shortest round-trip form.
class TelemetryCsv {
 public:
  // The header row's column names, in order.
  static const std::vector<std::string>& columns();
  // Appends one row to `out`.
  static void appendRow(std::string& out, std::string_view kind, const FlightSample& s);
  static std::string headerLine();
};

class FlightData final : public FlightObserver {
 public:
  // Opens the outputs: the telemetry file is created at once, with its
  // header; the NMEA target is resolved. Problems are reported on `err`, one
  // line each, and the outputs concerned are left out.
  FlightData(const DataOptions& options, SessionWriters writers, std::FILE* err);
  ~FlightData() override;

  void buttonPressed(int button) override;
  void cycle(const TForm1& f, const Run& r) override;
  void runEnd(const TForm1& f, const Run& r) override;

  const FlightSession& session() const { return session_; }
  // The wall clock, ms since 1970 UTC (tests set a fixed one).
  std::function<int64_t()> wallClockMs;

 private:
  void warnOnce(const std::string& key, const std::string& message);
  void writeTelemetry();
  void writeSessionFile(const SessionWriters::Writer& writer, const std::optional<std::string>& path);

  DataOptions options_;
  SessionWriters writers_;
  std::FILE* err_;
  std::set<std::string> warned_;

  std::FILE* telemetry_ = nullptr;
  std::string rows_;  // telemetry rows not yet written
  std::unique_ptr<NmeaSender> nmea_;
  bool keepPoints_ = false;

  const char* kind_ = "start";
  bool inRun_ = false;
  long cycles_ = 0;  // cycles of the current run
  int64_t runStartMs_ = 0;
  FlightSession session_;
};

}  // namespace navsim
