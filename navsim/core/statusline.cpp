/*
 * Builds the French status-line texts from a RunMoment. statusNumber formats each number with the
 * given separator, runState gives the time, leg and altitude part, and the progress, start and end
 * texts put the run's status name from the button table in front of it.
 */
#include "navsim/core/statusline.h"

#include <cmath>
#include <cstdio>

#include "navsim/core/buttons.h"
#include "navsim/core/clocks.h"

namespace navsim {

std::string statusNumber(double v, int decimals, char sep) {
  // A value that would print as zero is set to 0 first, so no "-0" appears: -0.04 with 1 decimal
  // is below 0.05 and prints as "0,0" with ','.
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string text = buf;
  // Each '.' written by snprintf becomes `sep`.
  for (char& c : text)
    if (c == '.') c = sep;
  return text;
}

const char* runStatusName(RunKind kind) { return buttonOf(kind).status; }

std::string runState(const RunMoment& m, char sep) {
  std::string text = "t = " + statusNumber(m.t, 1, sep) + " s";
  // The manual run follows no plan, so it shows no leg.
  if (m.kind != RunKind::Manual) text += ", étape " + std::to_string(m.leg);
  text += ", altitude " + statusNumber(m.z, 0, sep) + " m";
  if (m.z <= 0) text += ", au sol";
  return text;
}

std::string paceText(int scale) {
  if (scale == 1) return {};
  // The no-limit scale is tested before the general case, so it is never shown as a multiplier.
  if (scale == ScaledTick::kNoLimit) return ", au plus vite";
  return ", ×" + std::to_string(scale);
}

std::string runProgressText(const RunMoment& m, char sep, std::string_view pace, bool paused) {
  return std::string(runStatusName(m.kind)) + (paused ? " en pause" : " en cours") + std::string(pace) + " : " +
         runState(m, sep);
}

std::string runStartText(RunKind kind) { return std::string(runStatusName(kind)) + " : démarrage"; }

std::string runEndText(const RunMoment& m, RunEnd why, std::string_view message, char sep) {
  const std::string state = " (" + runState(m, sep) + ")";
  std::string text = std::string(runStatusName(m.kind)) + " : ";
  switch (why) {
    case RunEnd::TimeLimit:
      text += "vol terminé, durée maximale atteinte" + state;
      break;
    case RunEnd::StopZone:
      text += "vol arrêté par la zone d'arrêt" + state;
      break;
    case RunEnd::WindowClosed:
      text += "vol arrêté, fenêtre fermée" + state;
      break;
    case RunEnd::UserStop:
      text += "vol arrêté par l'utilisateur" + state;
      break;
    case RunEnd::Interrupted:
      text += "vol interrompu, programme arrêté par un signal" + state;
      break;
    case RunEnd::Error:
      // A fault shows only the time and the fault's message, not the full state.
      text += "vol interrompu par une erreur à t = " + statusNumber(m.t, 1, sep) + " s : " + std::string(message);
      break;
  }
  return text;
}

}  // namespace navsim
