#pragma once
// What the run benchmarks share: a host on a given clock that writes the
// console trace to a file (or nowhere), a temporary working folder, and the
// flight they time.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/canvas.h"
#include "navsim/core/board.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"
#include "navsim/core/host.h"

namespace navsim::bench {

class BenchHost : public RunHost {
 public:
  BenchHost(TickClock& clock, std::FILE* console) : clock_(clock), console_(console) {}
  uint32_t tick() override { return clock_.tick(); }
  void idle(uint32_t ms) override { clock_.idle(ms); }
  nav::TPoint cursor(double) override { return {}; }
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view line) override {
    if (onLine) onLine();
    if (!console_) return;
    std::fwrite(line.data(), 1, line.size(), console_);
    std::fputc('\n', console_);
  }
  bool wantsConsole() const override { return console; }
  bool wantsEngineFiles() const override { return engineFiles; }
  bool wantsPositionFiles() const override { return positionFiles; }
  bool wantsPanel() const override { return panel; }
  // Called at each console line, before it is written.
  std::function<void()> onLine;
  // Whether the runs format the console, the engine files and the position
  // files at all, and draw the panel (on a canvas that keeps no pixels).
  bool console = true, engineFiles = true, positionFiles = true, panel = true;

 private:
  TickClock& clock_;
  std::FILE* console_;
  nav::NullCanvas canvas_;
  NullBoard board_;
};

// Works in a fresh folder of its own for its lifetime.
class InTempDir {
 public:
  explicit InTempDir(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~InTempDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path old_ = std::filesystem::current_path();
  std::filesystem::path dir_;
};

// The timed flight: a climb to 500 m, then 4 km north at 150 km/h.
inline void typeSampleFlight(TForm1& f) {
  f.edit = {"0", "0", "0", "0", "0", "0", "10000", "2000"};
  const double legs[2][9] = {{0, 0, 0, 500, 150, 60, 0, 20, 3}, {0, 4000, 0, 500, 150, 60, 0, 150, 2}};
  for (int i = 0; i < 2; ++i)
    for (int k = 1; k <= 8; ++k) f.voyage[i + 1][k] = legs[i][k];
}

}  // namespace navsim::bench
