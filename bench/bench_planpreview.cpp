// The plan editor's flown preview: what the editor waits for after an edit.
//
//   Preview1800  flyPreview of the sample plan (sample/Table1.txt) for
//                1800 s from the sample's initial conditions (on the ground
//                at the base, 3000 kg of oxidiser, 60 kg of fuel), the plan
//                written and read as the editor does: wall seconds per
//                preview (goal: at most 0.5) and cycles per second.
//   ReadWrite    the sample plan read, checked and written to both files.

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <variant>

#include "navsim/plan/planfile.h"
#include "navsim/plan/planpreview.h"

namespace {

std::string sampleBytes() {
  std::ifstream in(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

navsim::PlanDocument samplePlan() {
  auto r = navsim::readPlan(sampleBytes(), navsim::PlanFormat::Table1, "Table1.txt");
  return std::get<navsim::PlanDocument>(r);
}

void Preview1800(benchmark::State& state) {
  navsim::PreviewRequest q;
  q.plan = samplePlan();
  q.edits = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  q.tmax = 1800;
  const std::atomic<bool> cancel{false};
  size_t cycles = 0;
  for (auto _ : state) {
    const navsim::PlanPreview p = navsim::flyPreview(q, cancel);
    cycles += p.track.size();
    benchmark::DoNotOptimize(p.verdict.oxidiser);
  }
  state.counters["cycles_per_s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(Preview1800)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadWrite(benchmark::State& state) {
  const std::string bytes = sampleBytes();
  for (auto _ : state) {
    auto r = navsim::readPlan(bytes, navsim::PlanFormat::Table1, "Table1.txt");
    const auto& doc = std::get<navsim::PlanDocument>(r);
    benchmark::DoNotOptimize(navsim::checkPlan(doc).size());
    benchmark::DoNotOptimize(navsim::writePlan(doc, navsim::PlanFormat::Table1).size());
    benchmark::DoNotOptimize(navsim::writePlan(doc, navsim::PlanFormat::Cheminspatial).size());
  }
}
BENCHMARK(ReadWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
