#pragma once
// A RunHost for tests: a simulated tick, a scripted cursor, a recording board,
// the console kept in memory, and a canvas of the test's choice. With it, the
// scratch folder a test works in (scratchdir.h) and whole-file helpers.

#include <functional>
#include <string>
#include <vector>

#include "common/canvas.h"
#include "navsim/core/host.h"
#include "recordingboard.h"
#include "scratchdir.h"

namespace navsim::testing {

class FakeHost : public RunHost {
 public:
  explicit FakeHost(nav::Canvas* canvas = nullptr) : canvas_(canvas ? canvas : &null_) {}

  uint32_t tick() override { return now; }
  void idle(uint32_t ms) override {
    now += ms;
    idled += ms;
  }
  nav::TPoint cursor(double t) override { return cursorAt ? cursorAt(t) : nav::TPoint{}; }
  nav::Canvas& canvas() override { return *canvas_; }
  Board& board() override { return boards; }
  void consoleLine(std::string_view line) override {
    ++consoleLines;
    if (keepConsole) console.emplace_back(line);
  }
  void cycleEnd() override {
    ++cycles;
    if (onCycleEnd) onCycleEnd();
  }
  bool closeRequested() override { return closeAfter > 0 && cycles >= closeAfter; }
  bool interruptRequested() override { return interruptAfter > 0 && cycles >= interruptAfter; }

  uint32_t now = 0;
  uint64_t idled = 0;
  long cycles = 0;
  long closeAfter = 0;
  long interruptAfter = 0;  // an interrupting signal after this many cycles
  long consoleLines = 0;
  bool keepConsole = true;
  std::vector<std::string> console;
  std::function<nav::TPoint(double)> cursorAt;
  std::function<void()> onCycleEnd;
  RecordingBoard boards;

 private:
  nav::NullCanvas null_;
  nav::Canvas* canvas_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace navsim::testing
