#pragma once
// The millisecond tick the runs pace themselves on, and how to wait for it.
//
// RealTick is the system's monotonic clock in milliseconds, cut to 32 bits
// like the system tick counter it stands for: it wraps around after about
// 49.7 days, and the runs compute their differences in 32-bit arithmetic.
// SimTick is a counter that only moves when a run waits: with it a run goes
// as fast as the machine allows (batch --fast, tests), and a start value just
// below 2^32 puts the wrap-around inside a run.
// ScaledTick runs over another clock, a whole number of times faster, or only
// when a run waits (no limit), or not at all (paused): the window's choice of
// speed. The runs read their time from it and compute the same cycles
// whatever it does; only the waits between them change.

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

class ScaledTick final : public TickClock {
 public:
  // The scale of a clock that moves only when a run waits: as fast as the
  // machine goes.
  static constexpr int kNoLimit = 0;

  // Starts at the time of `real`, at its speed: until the scale or the pause
  // changes, it reads as `real` does.
  explicit ScaledTick(TickClock& real);

  uint32_t tick() override;
  // At a scale, waits the real time that `ms` of this tick take (at least a
  // millisecond) and then reads no further than `ms` on; with no limit, moves
  // on by `ms` at once; paused, waits `ms` of real time and stays where it is.
  void idle(uint32_t ms) override;

  // Ends a wait for the tick `due` that the caller made in real time: a
  // reading past it is brought back to it (at a scale the tick moves in
  // steps of the scale).
  void endWait(uint32_t due);

  // The tick goes on from where it stands whenever the scale or the pause
  // changes: it never jumps back nor forward.
  void setScale(int scale);  // 1, 2, ... or kNoLimit
  int scale() const { return scale_; }
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Moves the tick on by `ms` at once, whatever the scale or the pause: the
  // rest of a wait that is no longer wanted (a run being stopped).
  void skip(uint32_t ms);
  // The real milliseconds that `ms` of this tick take at the current scale,
  // rounded up and at least 1; 0 with no limit.
  uint32_t realMs(uint32_t ms) const;

 private:
  void rebase();

  TickClock& real_;
  uint32_t base_;      // this tick at realBase_
  uint32_t realBase_;  // the real tick when the scale or the pause last changed
  int scale_ = 1;
  bool paused_ = false;
};

}  // namespace navsim
