#include "navmap/core/follow.h"

#include <charconv>
#include <cmath>

namespace navmap {

namespace {

// Fixed form with `decimals` decimals and the decimal separator `sep`;
// minus sign dropped (the caller names the hemisphere).
std::string fixedText(double v, int decimals, char sep) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::fixed, decimals);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text)
    if (c == '.') c = sep;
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

std::string followStatus(FollowStep step, const TForm1& form, char sep) {
  if (step == FollowStep::Waiting) return std::string("en attente de ") + kPositionFile;
  const double latitude = form.coord[1];
  const double longitude = form.coord[2];
  // Rounded speeds below 0.5 km/h show as 0, never as "-0".
  const double speed = std::fabs(form.coord[3]) < 0.5 ? 0.0 : form.coord[3];
  return "suivi auto : " + fixedText(latitude, 4, sep) + (latitude < 0 ? "° S, " : "° N, ") +
         fixedText(longitude, 4, sep) + (longitude < 0 ? "° O, " : "° E, ") + (speed < 0 ? "-" : "") +
         fixedText(speed, 0, sep) + " km/h";
}

}  // namespace navmap
