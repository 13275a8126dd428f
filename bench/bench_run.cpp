// Speed and memory of the start run.
//
//   Cycle        one cycle's computation: all stages, a canvas that draws
//                nothing, no files, no console (their lines are formatted).
//   CycleQuiet   the same for a host that wants no console, engine files,
//                position files or panel (a campaign case that keeps only
//                its summary): their lines are not even formatted, nor the
//                panel's pixels computed.
//   FullRun      a whole 10800 s run on a simulated tick, files and console
//                trace included, against a baseline that performs only the
//                same file and console writes the same way (ratio), and
//                against the floor of its engine-file writes alone: 54000 x 8
//                in-place rewrites of the same lines through kept descriptors,
//                no computation, no console (ratio_floor). Both are measured
//                in the same process as the run.
//   PacedRun     150 cycles (30 s) paced on the real clock: CPU time against
//                wall time, and each cycle's lateness against n x 0.2 s.
//   Peak memory  the process's peak resident size after the full run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchhost.h"
#include "common/textforms.h"
#include "navsim/core/clocks.h"
#include "navsim/core/stages.h"
#include "navsim/core/startrun.h"

namespace {

using namespace navsim;
using navsim::bench::BenchHost;
using navsim::bench::InTempDir;
using navsim::bench::typeSampleFlight;

void cycles(benchmark::State& state, bool quiet) {
  InTempDir tmp("navsim-bench");
  SimTick clock;
  BenchHost host(clock, nullptr);
  host.console = host.engineFiles = host.positionFiles = host.panel = !quiet;
  TForm1 f;
  f.host = &host;
  typeSampleFlight(f);
  Run r;
  startRunSetUp(f, r);
  // No files: unbind them all.
  f.trajectoire.close();
  for (auto& m : f.mot) m.assign("");
  f.trajectoire.assign("");
  f.carte.assign("");
  for (auto _ : state) {
    if (f.t >= r.tmax) f.t = 0;
    startRunCycle(f, r);
    benchmark::DoNotOptimize(f.z);
  }
}
void Cycle(benchmark::State& state) { cycles(state, false); }
void CycleQuiet(benchmark::State& state) { cycles(state, true); }
BENCHMARK(Cycle);
BENCHMARK(CycleQuiet);

void FullRun(benchmark::State& state) {
  InTempDir tmp("navsim-bench");
  std::FILE* console = std::fopen("console.txt", "w");
  static char buffer[1 << 16];
  std::setvbuf(console, buffer, _IOFBF, sizeof buffer);
  double runSeconds = 0, baseSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    SimTick clock;
    BenchHost host(clock, console);
    TForm1 f;
    f.host = &host;
    typeSampleFlight(f);
    auto t0 = std::chrono::steady_clock::now();
    f.Button1Click();
    auto t1 = std::chrono::steady_clock::now();
    runSeconds = std::chrono::duration<double>(t1 - t0).count();

    // Baseline: the same writes, the same way, with values of the same form.
    TForm1 g;
    bindRunFiles(g);
    g.trajectoire.rewrite();
    auto b0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= 54000; ++n) {
      for (auto& m : g.mot) m.rewriteWhole(nav::formatFixed(n / 54000.0, 10, 3) + "\r\n");
      host.consoleLine(nav::formatFixed(101300.0 - n, 8, 3) + " " + nav::formatFixed(293.16, 8, 3) + " " +
                       nav::formatFixed(n * 0.01, 8, 3) + " " + nav::formatFixed(n * 0.001, 8, 3));
      if (n % 300 == 0) {
        g.carte.replaceAtomically(nav::formatDefault(47.33) + " " + nav::formatDefault(-121.89) + " " +
                                  nav::formatDefault(n * 0.1) + "\r\n");
        g.trajectoire.write(std::string(108, 'x') + "\r\n" + std::string(98, 'x') + "\r\n");
        g.trajectoire.flush();
      }
    }
    g.trajectoire.close();
    releaseEngineFiles(g);
    auto b1 = std::chrono::steady_clock::now();
    baseSeconds = std::chrono::duration<double>(b1 - b0).count();

    // Floor: the engine-file writes alone.
    TForm1 h;
    bindRunFiles(h);
    const std::string line = nav::formatFixed(0.5, 10, 3) + "\r\n";
    auto f0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= 54000; ++n)
      for (auto& m : h.mot) m.rewriteWhole(line);
    auto f1 = std::chrono::steady_clock::now();
    releaseEngineFiles(h);
    floorSeconds = std::chrono::duration<double>(f1 - f0).count();
  }
  std::fclose(console);
  state.counters["run_s"] = runSeconds;
  state.counters["baseline_s"] = baseSeconds;
  state.counters["ratio"] = runSeconds / baseSeconds;
  state.counters["floor_s"] = floorSeconds;
  state.counters["ratio_floor"] = runSeconds / floorSeconds;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_MB"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(FullRun)->Iterations(1)->Unit(benchmark::kMillisecond);

void PacedRun(benchmark::State& state) {
  InTempDir tmp("navsim-bench");
  const long cycles = state.range(0);
  double cpuShare = 0, median = 0, worst = 0;
  for (auto _ : state) {
    RealTick clock;
    BenchHost host(clock, nullptr);
    TForm1 f;
    f.host = &host;
    typeSampleFlight(f);
    Run r;
    std::vector<double> lateness;
    // The trace line is written right after the pacing of each cycle.
    auto wall0 = std::chrono::steady_clock::now();
    rusage u0{};
    getrusage(RUSAGE_SELF, &u0);
    startRunSetUp(f, r);
    auto aligned = std::chrono::steady_clock::now();
    host.onLine = [&] {
      auto now = std::chrono::steady_clock::now();
      double due = f.t;
      lateness.push_back(std::chrono::duration<double>(now - aligned).count() - due);
    };
    for (long n = 0; n < cycles; ++n) startRunCycle(f, r);
    auto wall1 = std::chrono::steady_clock::now();
    rusage u1{};
    getrusage(RUSAGE_SELF, &u1);
    auto cpu = [](const rusage& u) {
      return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
    };
    cpuShare = (cpu(u1) - cpu(u0)) / std::chrono::duration<double>(wall1 - wall0).count();
    std::sort(lateness.begin(), lateness.end());
    median = lateness[lateness.size() / 2];
    worst = lateness.back();
    f.trajectoire.close();
    releaseEngineFiles(f);
  }
  state.counters["cpu_percent"] = cpuShare * 100;
  state.counters["late_median_ms"] = median * 1000;
  state.counters["late_max_ms"] = worst * 1000;
}
BENCHMARK(PacedRun)->Arg(50)->Arg(150)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
