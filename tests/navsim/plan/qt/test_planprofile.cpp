// The altitude profile's waypoint labels: points drawn on one spot (the
// sample plan's three hold legs at the base) share one label instead of
// printing their numbers on top of each other.

#include <gtest/gtest.h>

#include "navsim/plan/qt/planprofile.h"

namespace navsim {
namespace {

TEST(ProfileLabels, PointsOnOneSpotShareOneLabel) {
  struct Case {
    const char* what;
    std::vector<QPointF> at;
    std::vector<QString> expected;
  } cases[] = {
      {"apart", {{10, 10}, {50, 10}, {90, 30}}, {"2", "3", "4"}},
      {"two on one spot", {{10, 10}, {50, 10}, {51, 11}}, {"2", "3, 4"}},
      {"the sample's holds: three on one spot", {{10, 10}, {50, 10}, {90, 30}, {90, 30}, {90, 30}},
       {"2", "3", "4–6"}},
      {"near but apart", {{10, 10}, {10 + kSameSpot + 1, 10}}, {"2", "3"}},
      {"one spot, then back elsewhere", {{10, 10}, {10, 10}, {60, 60}, {10, 10}}, {"2, 3", "4", "5"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> legs;
    for (size_t i = 0; i < c.at.size(); ++i) legs.push_back(static_cast<int>(i) + 2);
    const std::vector<WaypointLabel> labels = waypointLabels(c.at, legs);
    std::vector<QString> texts;
    for (const WaypointLabel& l : labels) texts.push_back(l.text);
    EXPECT_EQ(texts, c.expected);
  }
}

}  // namespace
}  // namespace navsim
