#pragma once
// The old-regulation run's autopilot: proportional-integral loops on the
// altitude, distance and heading errors, then fixed speed and yaw-rate
// corrections of each engine and the cuts.

#include "navsim/core/run.h"

namespace navsim {

// Sets the eight engine commands from the current leg and the state the
// previous cycle left; reduces this cycle's leg limits (vmax, vmaxx, vmaxteta)
// near the target. Leaves every command within 0..30000 and the yaw
// differential `dx` for the late differential of the cycle.
void oldRegulation(TForm1& f, Run& r);

}  // namespace navsim
