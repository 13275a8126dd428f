// Time the start run spends in the board driver library, per cycle, against
// the 200 ms a paced cycle allows.
//
//   BoardCalls   300 cycles of the start run on a simulated tick, each board
//                call timed on the real clock: the calls' mean and largest
//                time per cycle, and the largest as a share of the cycle.
//
// The library is $NAVSIM_BOARDS, as for navsim (so a user with the boards
// measures the real driver), else the test library of the build, which
// appends every call to a file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "navsim/core/board.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"

namespace {

using namespace navsim;
using Clock = std::chrono::steady_clock;

// Passes the calls on and adds up their time in the current cycle.
class TimedBoard final : public Board {
 public:
  explicit TimedBoard(Board& inner) : inner_(inner) {}
  int32_t setCurrentDevice(int32_t address) override { return timed([&] { return inner_.setCurrentDevice(address); }); }
  int32_t openDevice(int32_t address) override { return timed([&] { return inner_.openDevice(address); }); }
  void outputAnalogChannel(int32_t channel, int32_t value) override {
    timed([&] {
      inner_.outputAnalogChannel(channel, value);
      return 0;
    });
  }
  // Closes the current cycle's account.
  void cycleEnd() {
    total_ += cycle_;
    largest_ = std::max(largest_, cycle_);
    cycle_ = {};
    ++cycles_;
  }
  double meanMicroseconds() const { return cycles_ ? micro(total_) / cycles_ : 0; }
  double largestMicroseconds() const { return micro(largest_); }
  long calls() const { return calls_; }

 private:
  template <typename F>
  int32_t timed(F f) {
    const auto t0 = Clock::now();
    const int32_t r = f();
    cycle_ += Clock::now() - t0;
    ++calls_;
    return r;
  }
  static double micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

  Board& inner_;
  Clock::duration cycle_{}, total_{}, largest_{};
  long cycles_ = 0;
  long calls_ = 0;
};

class BoardHost final : public RunHost {
 public:
  BoardHost(TimedBoard& board, long cycles) : board_(board), cycles_(cycles) {}
  uint32_t tick() override { return clock_.tick(); }
  void idle(uint32_t ms) override { clock_.idle(ms); }
  nav::TPoint cursor(double) override { return {}; }
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view) override {}
  void cycleEnd() override {
    board_.cycleEnd();
    ++done_;
  }
  bool closeRequested() override { return done_ >= cycles_; }

 private:
  SimTick clock_;
  nav::NullCanvas canvas_;
  TimedBoard& board_;
  long cycles_;
  long done_ = 0;
};

void BoardCalls(benchmark::State& state) {
  const char* chosen = std::getenv("NAVSIM_BOARDS");
  const std::string library = chosen && *chosen ? chosen : NAV_BOARDLOG;
  std::string error;
  std::unique_ptr<LibraryBoard> board = LibraryBoard::load(library, error);
  if (!board) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::filesystem::path old = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("navsim-bench-boards-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  double mean = 0, largest = 0;
  long calls = 0;
  const long cycles = state.range(0);
  for (auto _ : state) {
    TimedBoard timed(*board);
    BoardHost host(timed, cycles);
    TForm1 f;
    f.host = &host;
    f.edit = {"0", "0", "0", "0", "0", "0", "10000", "2000"};
    f.Button1Click();
    f.trajectoire.close();
    mean = timed.meanMicroseconds();
    largest = timed.largestMicroseconds();
    calls = timed.calls();
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  state.SetLabel(library);
  state.counters["calls_per_cycle"] = static_cast<double>(calls) / cycles;
  state.counters["board_us_per_cycle"] = mean;
  state.counters["board_us_max_cycle"] = largest;
  state.counters["max_share_of_cycle_pct"] = largest / 200000 * 100;
}
BENCHMARK(BoardCalls)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
