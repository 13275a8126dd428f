#pragma once
// The millisecond tick the runs pace themselves on, and how to wait for it.
//
// RealTick is the system's monotonic clock in milliseconds, cut to 32 bits
// like the system tick counter it stands for: it wraps around after about
// 49.7 days, and the runs compute their differences in 32-bit arithmetic.
// SimTick is a counter that only moves when a run waits: with it a run goes
// as fast as the machine allows (batch --fast, tests), and a start value just
// below 2^32 puts the wrap-around inside a run.

#include <cstdint>

namespace navsim {

class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual uint32_t tick() = 0;
  // Returns once the tick has advanced by `ms` from its value at the call.
  virtual void idle(uint32_t ms) = 0;
};

class RealTick final : public TickClock {
 public:
  // CLOCK_MONOTONIC in whole milliseconds, truncated to 32 bits.
  uint32_t tick() override;
  void idle(uint32_t ms) override;
  // Sleeps until the tick reads `due`: the thread wakes at the exact instant
  // the tick turns to `due` (an absolute-time sleep, so neither the time spent
  // before the call nor the rounding of a relative delay adds up). Returns at
  // once when `due` is not ahead of the tick (differences are taken in 32-bit
  // two's complement, so a due time just past the wrap counts as ahead).
  static void sleepUntilTick(uint32_t due);
  static uint32_t now();
};

class SimTick final : public TickClock {
 public:
  explicit SimTick(uint32_t start = 0) : now_(start) {}
  uint32_t tick() override { return now_; }
  void idle(uint32_t ms) override { now_ += ms; }

 private:
  uint32_t now_;
};

}  // namespace navsim
