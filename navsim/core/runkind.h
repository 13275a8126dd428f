#pragma once
// The three flight runs. Their names, captions and status-line names are in
// the button table (buttons.h); the zones say by bit in which runs they act.

namespace navsim {

enum class RunKind : unsigned {
  Start = 0,   // "start": a new flight under the autopilot
  Old = 1,     // "vieille regulation": the previous flight under the older autopilot
  Manual = 2,  // "copie manuelle": the previous flight under hand control
};

inline constexpr unsigned runBit(RunKind k) { return 1u << static_cast<unsigned>(k); }

}  // namespace navsim
