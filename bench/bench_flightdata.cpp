// Cost of the flight data outputs on a whole run.
//
//   FullRunTelemetry  a whole 10800 s start run on a simulated tick, files and
//                     console trace included, once without flight data and
//                     once writing the telemetry table; then once more with
//                     the table, the NMEA stream (to a loopback port nobody
//                     reads) and the samples kept for the track files. The
//                     best of three of each; ratios printed (aim: within 1.2).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "navsim/core/clocks.h"
#include "navsim/core/flightdata.h"
#include "navsim/core/run.h"

namespace {

using namespace navsim;

class BenchHost : public RunHost {
 public:
  BenchHost(TickClock& clock, std::FILE* console) : clock_(clock), console_(console) {}
  uint32_t tick() override { return clock_.tick(); }
  void idle(uint32_t ms) override { clock_.idle(ms); }
  nav::TPoint cursor(double) override { return {}; }
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), console_);
    std::fputc('\n', console_);
  }

 private:
  TickClock& clock_;
  std::FILE* console_;
  nav::NullCanvas canvas_;
  NullBoard board_;
};

struct InTempDir {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("navsim-bench-data-" + std::to_string(getpid()));
  InTempDir() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~InTempDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

// The sample plan's first legs: a climb to 500 m, then 4 km north.
double flyOnce(std::FILE* console, FlightObserver* observer) {
  SimTick clock;
  BenchHost host(clock, console);
  TForm1 f;
  f.host = &host;
  f.observer = observer;
  f.edit = {"0", "0", "0", "0", "0", "0", "10000", "2000"};
  const double legs[2][9] = {{0, 0, 0, 500, 150, 60, 0, 20, 3}, {0, 4000, 0, 500, 150, 60, 0, 150, 2}};
  for (int i = 0; i < 2; ++i)
    for (int k = 1; k <= 8; ++k) f.voyage[i + 1][k] = legs[i][k];
  if (observer) observer->buttonPressed(1);
  const auto t0 = std::chrono::steady_clock::now();
  f.Button1Click();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void FullRunTelemetry(benchmark::State& state) {
  InTempDir tmp;
  std::FILE* console = std::fopen("console.txt", "w");
  static char buffer[1 << 16];
  std::setvbuf(console, buffer, _IOFBF, sizeof buffer);
  double plain = 1e9, telemetry = 1e9, everything = 1e9;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      plain = std::min(plain, flyOnce(console, nullptr));
      {
        DataOptions o;
        o.telemetry = "telemetry.csv";
        FlightData data(o, {}, stderr);
        telemetry = std::min(telemetry, flyOnce(console, &data));
      }
      {
        DataOptions o;
        o.telemetry = "telemetry.csv";
        o.kml = "track.kml";
        o.nmea = "127.0.0.1:9";  // the discard port: nothing listens, nothing waits
        SessionWriters keep;
        keep.kml = [](const FlightSession& s, const std::string&, std::string&) { return !s.runs.empty(); };
        FlightData data(o, keep, nullptr);
        everything = std::min(everything, flyOnce(console, &data));
      }
    }
  }
  std::fclose(console);
  state.counters["plain_s"] = plain;
  state.counters["telemetry_s"] = telemetry;
  state.counters["ratio"] = telemetry / plain;
  state.counters["all_s"] = everything;
  state.counters["ratio_all"] = everything / plain;
}
BENCHMARK(FullRunTelemetry)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
