#pragma once
// Flight data: what a run leaves besides the files and texts of the runs
// themselves, written by the outputs of the table in outputs.h. A per-cycle
// table (the telemetry CSV), a live position stream for other programs (NMEA
// sentences over UDP), and the session's samples for the session files (the
// track files and the plot), written again after each run.
//
// FlightData is the runs' observer (navsim/core/observer.h). Nothing here
// changes the simulator's state, its files or its texts, and the
// floating-point work it does inside a click leaves the fault flags as it
// found them.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/telemetry.h"
#include "navsim/core/observer.h"
#include "navsim/core/sample.h"
#include "navsim/outputs/outputs.h"

namespace navsim {

class FlightViewModel;
class NmeaSender;

// Every run of the program's session so far.
struct FlightSession {
  struct RunTrack {
    std::string kind;       // start, old or manual
    int64_t startMs = 0;    // wall clock at the run's start, ms since 1970 (UTC)
    std::vector<FlightSample> points;  // each cycle's sample (sampleOf)
  };
  std::vector<RunTrack> runs;
  // The plan's waypoints when the latest run ended: rows from the first up to
  // the hold or the last row that is not all zeros.
  std::vector<Waypoint> plan;
  // The session as the flight view keeps it (every cycle, the plan's legs),
  // for an output that draws the flight's figure; null for the others. Its
  // writer may set its cursor and span.
  FlightViewModel* view = nullptr;
};

class FlightData final : public FlightObserver {
 public:
  // Opens the outputs: a per-cycle file is created at once, with its header;
  // the NMEA target is resolved; a session file's folder is checked.
  // Problems are reported on `err`, one line each, and the outputs concerned
  // are left out.
  FlightData(const DataOptions& options, std::FILE* err);
  ~FlightData() override;

  void runStarted(const TForm1& f, RunKind kind) override;
  void cycle(const TForm1& f, const Run& r) override;
  void runEnded(const TForm1& f, const Run& r) override;

  const FlightSession& session() const { return session_; }
  // The wall clock, ms since 1970 UTC (tests set a fixed one).
  std::function<int64_t()> wallClockMs;
  // The wall-clock start of the run in progress, ms since 1970 UTC, asked at
  // its first cycle with the run time then (s): by default the wall clock less
  // that time. A recorded session takes its journal's, which records it; a
  // replay the one its journal holds. The track files and NMEA write it.
  std::function<int64_t(double runTime)> runStartMs;

 private:
  // A per-cycle output: its file and the rows not yet written.
  struct RowsFile {
    const OutputFormat* format;
    std::string path;
    std::FILE* file = nullptr;
    std::string rows;
  };
  struct SessionFile {
    const OutputFormat* format;
    std::string path;
  };

  void warnOnce(const std::string& key, const std::string& message);
  void writeRows(RowsFile& out);

  std::FILE* err_;
  std::set<std::string> warned_;

  std::vector<RowsFile> rowsFiles_;
  std::vector<SessionFile> sessionFiles_;
  std::unique_ptr<NmeaSender> nmea_;
  std::string nmeaTarget_;

  std::string_view kind_ = "start";
  long cycles_ = 0;  // cycles of the current run
  int64_t runStartMs_ = 0;
  FlightSession session_;
  std::unique_ptr<FlightViewModel> view_;  // when an output draws the figure
};

}  // namespace navsim
