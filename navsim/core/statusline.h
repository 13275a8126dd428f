#pragma once
// The texts of the window's status line during and after a run, in French,
// with the locale's decimal separator: the same in the window and in a
// replay of its journal.

#include <string>
#include <string_view>

#include "navsim/core/host.h"
#include "navsim/core/runkind.h"

namespace navsim {

// What the status line says of a run at a moment: its time, leg (not for the
// manual copy, which follows no plan) and altitude.
struct RunMoment {
  RunKind kind = RunKind::Start;
  double t = 0;  // run time, s
  int leg = 0;
  double z = 0;  // altitude, m
};

// `v` with `decimals` decimals and the separator `sep`, never "-0".
std::string statusNumber(double v, int decimals, char sep);
// "t = 412,6 s, étape 3, altitude 287 m" and " (au sol)" on the ground.
std::string runState(const RunMoment& m, char sep);
// The window's speed as the status line says it after the run's state:
// empty at ×1, ", ×10", or ", au plus vite" with no limit (ScaledTick's scale).
std::string paceText(int scale);
// "start en cours : t = …", or "start en pause, ×10 : t = …" with the
// window's `pace` (", ×10", ", au plus vite", or empty at ×1) and pause.
std::string runProgressText(const RunMoment& m, char sep, std::string_view pace = {}, bool paused = false);
// "start : vol terminé, durée maximale atteinte (t = …)" and the other ends;
// `message` is a fault's.
std::string runEndText(const RunMoment& m, RunEnd why, std::string_view message, char sep);
// "start : démarrage".
std::string runStartText(RunKind kind);
// The run's name on the status line.
const char* runStatusName(RunKind kind);

}  // namespace navsim
