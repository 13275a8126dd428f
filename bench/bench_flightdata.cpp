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

#include "bench/benchhost.h"
#include "navsim/core/clocks.h"
#include "navsim/core/run.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/outputs/outputs.h"

namespace {

using namespace navsim;
using navsim::bench::BenchHost;
using navsim::bench::InTempDir;
using navsim::bench::typeSampleFlight;

// The timed flight once, with or without flight data.
double flyOnce(std::FILE* console, FlightObserver* observer) {
  SimTick clock;
  BenchHost host(clock, console);
  TForm1 f;
  f.host = &host;
  f.observer = observer;
  typeSampleFlight(f);
  const auto t0 = std::chrono::steady_clock::now();
  f.Button1Click();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void FullRunTelemetry(benchmark::State& state) {
  InTempDir tmp("navsim-bench-data");
  std::FILE* console = std::fopen("console.txt", "w");
  static char buffer[1 << 16];
  std::setvbuf(console, buffer, _IOFBF, sizeof buffer);
  double plain = 1e9, telemetry = 1e9, everything = 1e9;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      plain = std::min(plain, flyOnce(console, nullptr));
      {
        DataOptions o;
        setDataOption("telemetry", "telemetry.csv", o);
        FlightData data(o, stderr);
        telemetry = std::min(telemetry, flyOnce(console, &data));
      }
      {
        // The session is kept as for a track file, but none is written.
        std::vector<OutputFormat> formats(outputFormats().begin(), outputFormats().end());
        for (OutputFormat& f : formats)
          if (f.kind == OutputKind::SessionFile)
            f.writeSession = [](const FlightSession& s, const std::string&, std::string&) { return !s.runs.empty(); };
        DataOptions o{.formats = formats};
        setDataOption("telemetry", "telemetry.csv", o);
        setDataOption("track", "track.kml", o);
        setDataOption("nmea", "127.0.0.1:9", o);  // the discard port: nothing listens, nothing waits
        FlightData data(o, nullptr);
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
