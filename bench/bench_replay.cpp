// The session journal and its replay, over a three-hour start run whose
// cursor moves in every cycle (a journal at its largest):
//
//   journal_MB     the journal's size (at most 2 MB)
//   layout_s       laying the session out once, with a checkpoint every 200
//                  cycles (what the replay window does when it opens)
//   seek_mean_ms,  going to a cycle anywhere in the session: the panel,
//   seek_max_ms    readouts and status line of that cycle, in wall time
//   seek_cpu_max_ms  the slowest of them in processor time (at most 100 ms;
//                  on a loaded machine the wall time adds the waits for a core)
//   x1000_core     playing at ×1000 (5000 cycles a second): the share of one
//                  core it takes to fly and draw them (at most 1); the
//                  window's own repaint comes on top, once a frame
//
// Checked by `make bench`, never by a timed test.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "bench/benchhost.h"
#include "common/filebytes.h"
#include "common/raster.h"
#include "navsim/session/journal.h"
#include "navsim/session/timeline.h"

namespace {

using namespace navsim;
using navsim::bench::InTempDir;

constexpr long kCycles = 54000;  // 10800 s

// The sample plan converted and loaded, then a start run of three hours with
// the pointer moving along a row of the panel that holds no zone, its speed
// changed and paused now and then.
std::string threeHourJournal(const std::string& program = "bench") {
  std::string table = nav::readWholeFile(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt").bytes;
  std::string plan = table;
  std::replace(plan.begin(), plan.end(), ',', '.');
  const auto edits = [](const char* oxidiser, const char* fuel) {
    std::string s;
    const char* values[8] = {"0", "0", "0", "0", "0", "0", oxidiser, fuel};
    for (int i = 0; i < 8; ++i) s += "edit " + std::to_string(i + 1) + " " + quoteText(values[i]) + "\n";
    return s;
  };
  std::string j = "navsim-journal " + std::to_string(kJournalFormat) + "\nprogram " + program + "\nseparator .\npace 10\n";
  j += "press conversion\n" + edits("3000", "60") + "file Table1.txt " + quoteText(table) + "\n";
  j += "press plan\n" + edits("3000", "60") + "file cheminspatial.txt " + quoteText(plan) + "\n";
  j += "press start\n" + edits("3000", "60") + "clock 1734430530200\n";
  // The speed changed, and a pause, once every ten minutes of the run.
  for (long c = 1; c <= kCycles; ++c) {
    j += "c " + std::to_string(c) + " " + std::to_string(20 + c % 600) + " 470\n";
    if (c % 3000 == 0) j += "pace " + std::string(c % 6000 ? "100" : "10") + " " + std::to_string(c) + "\n";
    if (c % 3000 == 1500) j += "pause " + std::to_string(c) + "\nresume " + std::to_string(c) + "\n";
    if (c % 300 == 0) j += "cycles " + std::to_string(c) + "\n";
  }
  j += "end time " + std::to_string(kCycles) + "\n";
  return j;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This thread's processor time: what a seek costs, whatever else the machine runs.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Replay(benchmark::State& state) {
  InTempDir tmp("navsim-bench-replay");
  const std::string text = threeHourJournal();
  Journal journal;
  std::string error;
  if (!parseJournal(text, journal, error)) state.SkipWithError(error.c_str());
  double layout = 0, seekMean = 0, seekMax = 0, seekCpuMax = 0, play = 0;
  for (auto _ : state) {
    TForm1 form;
    nav::RasterCanvas canvas(1440, 900, nav::clBtnFace);
    auto t0 = std::chrono::steady_clock::now();
    ReplayTimeline timeline(journal, form, canvas);
    layout = seconds(std::chrono::steady_clock::now() - t0);

    std::mt19937 rng(42);
    const int seeks = 60;
    double total = 0;
    for (int i = 0; i < seeks; ++i) {
      const long c = static_cast<long>(rng() % (timeline.cycles() + 1));
      t0 = std::chrono::steady_clock::now();
      const double cpu0 = cpuSeconds();
      timeline.seek(c);
      seekCpuMax = std::max(seekCpuMax, cpuSeconds() - cpu0);
      const double s = seconds(std::chrono::steady_clock::now() - t0);
      total += s;
      seekMax = std::max(seekMax, s);
    }
    seekMean = total / seeks;

    // One real second at ×1000: 5000 cycles, in frames of 100.
    timeline.seek(1000);
    const std::clock_t c0 = std::clock();
    for (int frame = 0; frame < 50; ++frame) timeline.seek(timeline.cycle() + 100);
    play = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  }
  state.counters["journal_MB"] = static_cast<double>(text.size()) / (1024 * 1024);
  state.counters["layout_s"] = layout;
  state.counters["seek_mean_ms"] = seekMean * 1000;
  state.counters["seek_max_ms"] = seekMax * 1000;
  state.counters["seek_cpu_max_ms"] = seekCpuMax * 1000;
  state.counters["x1000_core"] = play;
  // Each figure against its goal, in words, under the table.
  const auto goal = [](const char* what, double value, const char* unit, double most) {
    std::printf("replay: %s %.2f %s (goal: at most %g %s, %s)\n", what, value, unit, most, unit,
                value <= most ? "met" : "NOT met");
  };
  goal("journal of a three-hour session", static_cast<double>(text.size()) / (1024 * 1024), "MB", 2);
  // The processor time of the slowest seek: on a shared machine the wall
  // time also counts the waits for a core (printed beside it).
  goal("going to any cycle, at most", seekCpuMax * 1000, "ms", 100);
  std::printf("replay: (the same seeks in wall time: at most %.2f ms, %.2f ms on average)\n", seekMax * 1000,
              seekMean * 1000);
  goal("playing at x1000", play, "core", 1);
  std::fflush(stdout);
}
BENCHMARK(Replay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// `bench_replay --write-journal FILE PROGRAM` writes the three-hour session's
// journal as the program PROGRAM (the "program" line that `navsim --replay`
// checks) and ends: scripts/replay-cpu.sh plays it in the window.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write-journal") {
    std::FILE* f = std::fopen(argv[2], "wb");
    const std::string text = threeHourJournal(argv[3]);
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (!f || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "bench_replay: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
