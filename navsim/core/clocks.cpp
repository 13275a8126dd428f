#include "navsim/core/clocks.h"

#include <cerrno>
#include <ctime>

namespace navsim {

namespace {

constexpr int64_t kNsPerMs = 1000000;

int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

uint32_t RealTick::now() { return static_cast<uint32_t>(monotonicNs() / kNsPerMs); }

uint32_t RealTick::tick() { return now(); }

void RealTick::idle(uint32_t ms) { sleepUntilTick(now() + ms); }

void RealTick::sleepUntilTick(uint32_t due) {
  const int64_t nowMs = monotonicNs() / kNsPerMs;
  const int32_t ahead = static_cast<int32_t>(due - static_cast<uint32_t>(nowMs));
  if (ahead <= 0) return;
  // The tick turns to `due` at the start of that millisecond of the full
  // (unwrapped) monotonic clock.
  const int64_t wakeNs = (nowMs + ahead) * kNsPerMs;
  timespec wake{};
  wake.tv_sec = static_cast<time_t>(wakeNs / 1000000000);
  wake.tv_nsec = static_cast<long>(wakeNs % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

ScaledTick::ScaledTick(TickClock& real) : real_(real), base_(real.tick()), realBase_(base_) {}

// Differences are taken in 32-bit arithmetic, so the scaled tick wraps around
// as the real one does.
uint32_t ScaledTick::tick() {
  if (paused_ || scale_ == kNoLimit) return base_;
  return base_ + (real_.tick() - realBase_) * static_cast<uint32_t>(scale_);
}

void ScaledTick::idle(uint32_t ms) {
  if (paused_) {
    real_.idle(ms);
  } else if (scale_ == kNoLimit) {
    base_ += ms;
  } else {
    // The wait ends on the due tick: at a scale the tick moves in steps of
    // the scale, and a reading past the due tick is brought back to it, so
    // that a wait for a whole second (the start alignment) lands on it.
    const uint32_t due = tick() + ms;
    real_.idle(realMs(ms));
    endWait(due);
  }
}

void ScaledTick::endWait(uint32_t due) {
  if (paused_ || scale_ == kNoLimit || static_cast<int32_t>(tick() - due) <= 0) return;
  base_ = due;
  realBase_ = real_.tick();
}

void ScaledTick::rebase() {
  base_ = tick();
  realBase_ = real_.tick();
}

void ScaledTick::setScale(int scale) {
  rebase();
  scale_ = scale < 0 ? 1 : scale;
}

void ScaledTick::setPaused(bool paused) {
  rebase();
  paused_ = paused;
}

void ScaledTick::skip(uint32_t ms) {
  rebase();
  base_ += ms;
}

uint32_t ScaledTick::realMs(uint32_t ms) const {
  if (scale_ == kNoLimit) return 0;
  const uint32_t s = static_cast<uint32_t>(scale_);
  return ms / s + (ms % s != 0 || ms == 0 ? 1 : 0);
}

}  // namespace navsim
