#include "navmap/core/follow.h"

#include <charconv>
#include <cmath>

namespace navmap {

namespace {

// Fixed form with `decimals` decimals and a decimal comma, whatever the
// locale; minus sign dropped (the caller names the hemisphere).
std::string frenchFixed(double v, int decimals) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::fixed, decimals);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

}  // namespace

FollowStep followStep(TForm1& form) {
  try {
    form.Button1Click();
  } catch (const FileNotFound&) {
    return FollowStep::Waiting;
  }
  return FollowStep::Drawn;
}

std::string followStatus(FollowStep step, const TForm1& form) {
  if (step == FollowStep::Waiting) return std::string("en attente de ") + kPositionFile;
  const double latitude = form.coord[1];
  const double longitude = form.coord[2];
  // Rounded speeds below 0.5 km/h show as 0, never as "-0".
  const double speed = std::fabs(form.coord[3]) < 0.5 ? 0.0 : form.coord[3];
  return "suivi auto : " + frenchFixed(latitude, 4) + (latitude < 0 ? "° S, " : "° N, ") +
         frenchFixed(longitude, 4) + (longitude < 0 ? "° O, " : "° E, ") + (speed < 0 ? "-" : "") +
         frenchFixed(speed, 0) + " km/h";
}

}  // namespace navmap
