// Cost of the map viewer's two presses on the off-screen canvas: "init"
// (background, map copy, seven route legs) and "View later" (one segment).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/raster.h"
#include "navmap/core/mapform.h"

namespace {

// A working folder with a route and a position file, removed afterwards.
class Folder {
 public:
  Folder() {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "navmap-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    std::ofstream("cheminspatial.txt") << "0 0 1 2 3 4 5 6 7 8\n100000 100000 1 2 3 4 5 6 7 8\n"
                                          "300000 -150000 1 2 3 4 5 6 7 8\n";
    std::ofstream("carte.txt") << "1.0 -60.5 900\n";
  }
  ~Folder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path old_, dir_;
};

nav::Image plainMap() {
  return nav::Image{1439, 602, std::vector<uint32_t>(size_t{1439} * 602, 0xFF5F7387u)};
}

void BM_Init(benchmark::State& state) {
  Folder folder;
  const nav::Image map = plainMap();
  nav::RasterCanvas canvas(1440, 960);
  navmap::TForm1 form(canvas, [&map](const std::string&) { return std::optional<nav::Image>(map); });
  for (auto _ : state) {
    form.Button2Click();
    benchmark::DoNotOptimize(canvas.pixel(312, 236));
  }
}
BENCHMARK(BM_Init)->Unit(benchmark::kMillisecond);

void BM_ViewLater(benchmark::State& state) {
  Folder folder;
  nav::RasterCanvas canvas(1440, 960);
  navmap::TForm1 form(canvas, [](const std::string&) { return std::optional<nav::Image>(); });
  for (auto _ : state) {
    canvas.moveTo(301, 237);
    form.Button1Click();
    benchmark::DoNotOptimize(canvas.pixel(400, 200));
  }
}
BENCHMARK(BM_ViewLater)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
