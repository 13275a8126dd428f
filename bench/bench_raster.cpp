// The raster canvas under the simulator's per-cycle painting: one panel
// sequence must stay well under 100 µs.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>

#include "common/raster.h"

namespace {

using nav::RasterCanvas;
using nav::TPoint;

constexpr nav::TColor kOrange = nav::clOrange;

// What one cycle of a run paints: bar frames and bars, the fixed squares and
// zone marks, the attitude indicator (rectangle, ellipse, horizon polygon)
// and the compass bar. k varies the horizon tilt and the bar heights.
void paintPanel(RasterCanvas& c, int k) {
  c.setPenColor(nav::clBlack);
  c.setBrushColor(nav::clGreen);
  for (int i = 0; i < 8; ++i) c.rectangle(70 + 170 * i, 600, 170 + 170 * i, 800);
  c.setBrushColor(nav::clBlue);
  c.rectangle(300, 530, 350, 580);
  c.rectangle(860, 560, 910, 610);
  c.rectangle(1200, 560, 1250, 610);
  c.setBrushColor(kOrange);
  c.rectangle(400, 530, 450, 580);
  c.rectangle(860, 650, 910, 700);
  c.rectangle(1200, 650, 1250, 700);
  c.setBrushColor(nav::clGreen);
  c.rectangle(350, 530, 400, 580);
  c.setBrushColor(nav::clBlue);
  c.rectangle(760, 810, 790, 840);
  c.setBrushColor(kOrange);
  c.rectangle(810, 810, 840, 840);
  c.setBrushColor(nav::clGreen);
  c.rectangle(790, 810, 810, 840);
  c.setBrushColor(nav::clRed);
  for (int i = 0; i < 8; ++i) c.rectangle(70 + 170 * i, 700 - (k + 13 * i) % 100, 170 + 170 * i, 800);
  c.setBrushColor(nav::clYellow);
  c.rectangle(500, 100, 530, 130);
  c.setBrushColor(nav::clRed);
  c.rectangle(400, 100, 430, 130);
  c.setBrushColor(nav::clBlue);
  c.rectangle(600, 100, 630, 130);
  c.setBrushColor(nav::clGreen);
  c.rectangle(250, 100, 290, 120);

  c.setPenColor(nav::clBlue);
  c.setBrushColor(nav::clWhite);
  c.rectangle(720, 100, 1020, 400);
  c.setBrushColor(nav::clBlue);
  c.ellipse(720, 100, 1020, 400);
  c.setBrushColor(nav::clBlack);
  const int tilt = k % 61 - 30;
  const TPoint horizon[4] = {{720, 400}, {720, 250 + tilt}, {1020, 250 - tilt}, {1020, 400}};
  c.polygon(horizon, 4);
  c.setBrushColor(nav::clWhite);
  c.rectangle(1050, 250, 1350, 350);
  c.setBrushColor(nav::clBlue);
  c.rectangle(1050, 250, 1200 + k % 150, 350);
}

void BM_PanelCycle(benchmark::State& state) {
  RasterCanvas canvas(1440, 900);
  int k = 0;
  for (auto _ : state) {
    paintPanel(canvas, k++);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
  state.SetLabel("one panel sequence per iteration");
}
BENCHMARK(BM_PanelCycle)->Unit(benchmark::kMicrosecond);

// The parts of the panel on their own.
void BM_AttitudeEllipse(benchmark::State& state) {
  RasterCanvas canvas(1440, 900);
  for (auto _ : state) {
    canvas.ellipse(720, 100, 1020, 400);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
BENCHMARK(BM_AttitudeEllipse)->Unit(benchmark::kMicrosecond);

void BM_HorizonPolygon(benchmark::State& state) {
  RasterCanvas canvas(1440, 900);
  int k = 0;
  for (auto _ : state) {
    const int tilt = k++ % 61 - 30;
    const TPoint horizon[4] = {{720, 400}, {720, 250 + tilt}, {1020, 250 - tilt}, {1020, 400}};
    canvas.polygon(horizon, 4);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
BENCHMARK(BM_HorizonPolygon)->Unit(benchmark::kMicrosecond);

// Shapes far larger than the image: the cost must follow the visible part.
void BM_HugeShapes(benchmark::State& state) {
  RasterCanvas canvas(1440, 900);
  const TPoint sliver[3] = {{10, 10}, {INT_MAX, INT_MAX}, {10, 30}};
  for (auto _ : state) {
    canvas.rectangle(0, INT_MIN, 10, INT_MAX);
    canvas.ellipse(INT_MIN, INT_MIN, INT_MAX, 100);
    canvas.polygon(sliver, 3);
    canvas.moveTo(INT_MIN, INT_MIN);
    canvas.lineTo(INT_MAX, INT_MAX - 7);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
BENCHMARK(BM_HugeShapes)->Unit(benchmark::kMicrosecond);

// The map viewer: a track of 5-pixel segments, and the map stretched over the window.
void BM_MapTrack(benchmark::State& state) {
  RasterCanvas canvas(1440, 960);
  canvas.setPenWidth(5);
  int k = 0;
  for (auto _ : state) {
    canvas.moveTo(301, 237);
    for (int i = 0; i < 20; ++i) canvas.lineTo(301 + 40 * i + k % 7, 237 + (i * 37 + k) % 300);
    ++k;
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
  state.SetLabel("20 segments per iteration");
}
BENCHMARK(BM_MapTrack)->Unit(benchmark::kMicrosecond);

void BM_StretchMap(benchmark::State& state) {
  RasterCanvas canvas(1440, 960);
  nav::Image map;
  map.width = 1000;
  map.height = 500;
  map.pixels.resize(1000 * 500);
  for (size_t i = 0; i < map.pixels.size(); ++i) map.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
  for (auto _ : state) {
    canvas.stretchDraw(1, 1, 1440, 603, map);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
BENCHMARK(BM_StretchMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
