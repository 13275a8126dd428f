/*
 * Writes flight data as a session flies: FlightData is told of each run's start, each cycle and
 * each run's end. Its constructor sets up every requested output once (row streams, session files,
 * an NMEA stream); each failure is warned about once and that output left out. Each cycle appends
 * a row to every open row buffer, adds the sample to the session record, sends GGA and RMC
 * sentences once a simulated second and feeds a FlightViewModel when a session format draws a
 * figure. At a run's end buffered rows are written and each session file is written again from
 * everything recorded.
 */
#include "navsim/outputs/flightdata.h"

#include <sys/stat.h>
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
#include "common/outputfile.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/core/geoposition.h"
#include "navsim/core/guidance.h"
#include "navsim/core/run.h"
#include "navsim/flightview/flightview.h"
#include "navsim/outputs/nmea.h"

namespace navsim {

namespace {

// At 5 cycles a second, 300 cycles is 60 simulated seconds of rows held between writes.
constexpr long kCyclesPerRecord = 300;  // the position record's period: rows are written then
constexpr long kCyclesPerSecond = 5;    // one NMEA fix per simulated second

// Empty when the session file `path` can be written; the reason otherwise.
// A pipe or a device is written in place; a file (through a link, the link's
// target) is replaced through a new file in its folder, which must take one.
std::string folderProblem(const std::string& path) {
  struct stat st;
  // A failed stat, such as for a file not yet made, is no error: only the folder it would go into
  // is checked.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  }
  std::filesystem::path target = path;
  std::error_code ec;
  // For a link the folder checked is its target's; when resolving fails, the link's own folder is
  // checked.
  if (std::filesystem::is_symlink(target, ec)) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  std::filesystem::path dir = target.parent_path();
  // A bare name such as "out.json" has an empty parent, so the current folder is checked.
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

// ---- The observer ----

FlightData::FlightData(const DataOptions& options, std::FILE* err) : err_(err) {
  wallClockMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Dates a run's start by taking the run time already flown off the wall clock: a run time of 2.5
  // s at 10000 ms gives 7500.
  runStartMs = [this](double runTime) { return wallClockMs() - std::llround(runTime * 1000); };
  for (size_t i = 0; i < options.formats.size(); ++i) {
    const OutputFormat& format = options.formats[i];
    // The paths are indexed like the formats; a format with no path opens nothing.
    if (!options.paths[i]) continue;
    const std::string& path = *options.paths[i];
    switch (format.kind) {
      case OutputKind::Rows: {
        // Never waits: a pipe that no program reads is said and left out.
        const int fd = nav::openOutputStream(path);
        // On success fdopen takes over the descriptor; on failure errno is saved before close can
        // change it, and the descriptor is closed here.
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file) {
          const int error = errno;
          if (fd >= 0) ::close(fd);
          warnOnce(format.option,
                   std::string("cannot write the ") + format.what + " '" + path + "': " + nav::outputErrorText(error));
          break;
        }
        // The row buffer starts with the format's header, which writeRows writes at once.
        rowsFiles_.push_back({&format, path, file, format.header()});
        writeRows(rowsFiles_.back());
        break;
      }
      case OutputKind::SessionFile: {
        // A format without writeSession and a folder that cannot take the file both leave the file
        // out, with a warning keyed by its path.
        const std::string problem = format.writeSession ? folderProblem(path) : "not supported by this build";
        if (!problem.empty()) {
          warnOnce(path, std::string("cannot write the ") + format.what + " '" + path + "': " + problem);
          break;
        }
        sessionFiles_.push_back({&format, path});
        // One view model serves every figure-drawing session file: it is made for the first and
        // linked into the session record.
        if (format.drawsFigure && !view_) {
          view_ = std::make_unique<FlightViewModel>();
          session_.view = view_.get();
        }
        break;
      }
      case OutputKind::NmeaStream: {
        std::string host, port, error;
        if (splitHostPort(path, host, port)) nmea_ = NmeaSender::open(host, port, error);
        if (!nmea_) warnOnce("nmea", "cannot send NMEA sentences to '" + path + "': " + error);
        // The target is kept even when opening fails; cycle sends nothing while nmea_ is empty.
        nmeaTarget_ = path;
        break;
      }
    }
  }
}

FlightData::~FlightData() {
  // Rows still buffered are written before each file is closed; a file already closed after a
  // failed write only drops its buffer.
  for (RowsFile& out : rowsFiles_) {
    writeRows(out);
    if (out.file) std::fclose(out.file);
  }
}

void FlightData::warnOnce(const std::string& key, const std::string& message) {
  // Warnings are keyed: only the first under a key is printed, and without an err_ stream the key
  // is still recorded.
  if (!warned_.insert(key).second || !err_) return;
  std::fprintf(err_, "navsim: warning: %s\n", message.c_str());
  std::fflush(err_);
}

void FlightData::writeRows(RowsFile& out) {
  if (!out.file) {
    out.rows.clear();
    return;
  }
  // A short write or a failed flush closes the file for good; its later rows are dropped.
  const bool ok = std::fwrite(out.rows.data(), 1, out.rows.size(), out.file) == out.rows.size() &&
                  std::fflush(out.file) == 0;
  out.rows.clear();
  if (!ok) {
    warnOnce(out.format->option,
             std::string("cannot write the ") + out.format->what + " '" + out.path + "': " + std::strerror(errno) +
                 " (nothing more is written to it; the run goes on)");
    std::fclose(out.file);
    out.file = nullptr;
  }
}

void FlightData::runStarted(const TForm1& f, RunKind kind) {
  kind_ = buttonOf(kind).name;
  // Zeroing cycles_ makes the next cycle the run's first, which dates the run and opens its
  // session entry.
  cycles_ = 0;
  if (view_) view_->runStarted(f, kind);
}

void FlightData::cycle(const TForm1& f, const Run& r) {
  nav::FpFlagsGuard keepFlags;
  try {
    if (cycles_ == 0) {
      runStartMs_ = runStartMs(f.t);
      if (!sessionFiles_.empty()) session_.runs.push_back({std::string(kind_), runStartMs_, {}});
    }
    ++cycles_;
    const FlightSample s = sampleOf(f, r, kind_, cycles_);
    for (RowsFile& out : rowsFiles_) {
      if (!out.file) continue;
      out.format->row(out.rows, s);
      // Rows are written at cycles 300, 600, …, so at most 300 rows wait in memory; the rest are
      // written at the run's end.
      if (cycles_ % kCyclesPerRecord == 0) writeRows(out);
    }
    if (view_) view_->cycle(f, r);
    if (!sessionFiles_.empty()) {
      session_.runs.back().points.push_back(s);
    }
    // At 5 cycles a second, cycles 5, 10, 15, … send a fix, timed at the run's wall-clock start
    // plus the sample time in milliseconds.
    if (nmea_ && cycles_ % kCyclesPerSecond == 0) {
      const NmeaFix fix{runStartMs_ + std::llround(s.t * 1000), s.latitude, s.longitude, s.altitude,
                        horizontalSpeed(s), s.heading};
      for (const std::string& sentence : {ggaSentence(fix), rmcSentence(fix)}) {
        const int e = nmea_->send(sentence);
        // A full send buffer drops the fix quietly; anything else is the
        // host's or the network's, reported once.
        if (e != 0 && e != EAGAIN && e != EWOULDBLOCK && e != ENOBUFS && !warned_.count("nmea"))
          warnOnce("nmea", "cannot send NMEA sentences to '" + nmeaTarget_ + "': " + std::strerror(e) +
                               " (sending goes on)");
      }
    }
  } catch (const std::exception& e) {
    warnOnce("cycle", std::string("flight data: ") + e.what());
  }
}

void FlightData::runEnded(const TForm1& f, const Run& r) {
  nav::FpFlagsGuard keepFlags;
  try {
    const bool flown = cycles_ > 0;
    cycles_ = 0;
    for (RowsFile& out : rowsFiles_) writeRows(out);
    if (view_) view_->runEnded(f, r);
    // A run that flew no cycle writes no session file, though its rows are still written and the
    // view told.
    if (!flown || sessionFiles_.empty()) return;
    // The plan is taken at the run's end, and each session file is written again with every run
    // recorded so far.
    session_.plan = planWaypoints(f);
    for (const SessionFile& out : sessionFiles_) {
      std::string error;
      if (!out.format->writeSession(session_, out.path, error))
        warnOnce(out.path, "cannot write '" + out.path + "': " + error);
    }
  } catch (const std::exception& e) {
    warnOnce("end", std::string("flight data: ") + e.what());
  }
}

}  // namespace navsim
