// Speed of the file text forms: each cycle of a run writes about a dozen
// fixed forms (engine files, console trace) and, every 300 cycles, a few
// default forms.
#include <benchmark/benchmark.h>

#include "common/textforms.h"

namespace {

const double kValues[] = {0.0, 0.5, 47.33, -121.89, 12345.6789, -0.0004, 29999.99951, 1e-7};

void BM_FormatFixed10_3(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(nav::formatFixed(kValues[i++ % 8], 10, 3));
}
BENCHMARK(BM_FormatFixed10_3);

void BM_FormatFixed8_3(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(nav::formatFixed(kValues[i++ % 8] / 30000, 8, 3));
}
BENCHMARK(BM_FormatFixed8_3);

void BM_FormatDefault(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(nav::formatDefault(kValues[i++ % 8]));
}
BENCHMARK(BM_FormatDefault);

void BM_RealToText(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(nav::realToText(kValues[i++ % 8], ','));
}
BENCHMARK(BM_RealToText);

}  // namespace

BENCHMARK_MAIN();
