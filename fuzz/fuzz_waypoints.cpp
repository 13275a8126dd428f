// The plan editor's reader of QGC WPL 110 waypoint files: any input is read
// or refused with a line inside the file; a plan read has at most 20 legs of
// finite values, and written back and read again it gives the same legs,
// each waypoint within a centimetre (away from the poles and the date line,
// where the position record's formula loses its precision).

#include <algorithm>
#include <cmath>
#include <variant>

#include "fuzzcheck.h"
#include "navsim/core/geoposition.h"
#include "navsim/plan/planfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace navsim;
  const std::string_view text = fuzz::asText(data, size);
  const auto read = readPlan(text, PlanFormat::Waypoints, "f.waypoints");
  if (const PlanReadError* e = std::get_if<PlanReadError>(&read)) {
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(e->line >= 0 && e->line <= lines);
    FUZZ_CHECK(!e->reason.empty());
    return 0;
  }
  const PlanDocument& doc = std::get<PlanDocument>(read);
  FUZZ_CHECK(doc.legs.size() <= static_cast<size_t>(kPlanRows));
  for (const PlanLeg& leg : doc.legs)
    for (double v : leg.value) FUZZ_CHECK(std::isfinite(v));

  const std::string written = writePlan(doc, PlanFormat::Waypoints);
  const auto again = readPlan(written, PlanFormat::Waypoints, "f.waypoints");
  const PlanDocument* back = std::get_if<PlanDocument>(&again);
  bool nearEdge = false;
  for (const PlanLeg& leg : doc.legs) {
    double lat = kBaseLatitude, lon = kBaseLongitude;
    movePosition(lat, lon, leg.at(kPlanNorth), leg.at(kPlanEast));
    nearEdge = nearEdge || !(std::abs(lat) <= 85 && std::abs(lon) <= 179);
  }
  if (nearEdge) return 0;
  FUZZ_CHECK(back);
  FUZZ_CHECK(back->legs.size() == doc.legs.size());
  FUZZ_CHECK(doc.waypointsHome.empty() || back->waypointsHome == doc.waypointsHome);
  for (size_t i = 0; i < doc.legs.size(); ++i) {
    const PlanLeg &a = doc.legs[i], &b = back->legs[i];
    FUZZ_CHECK(std::hypot(a.at(kPlanNorth) - b.at(kPlanNorth), a.at(kPlanEast) - b.at(kPlanEast)) < 0.01);
    for (int c : {kPlanAltitude, kPlanCapture, kPlanLegEnd}) FUZZ_CHECK(a.at(c) == b.at(c));
  }
  return 0;
}
