#pragma once
// What the plan file's formats (planfile.cpp) and its checks and edits
// (planedits.cpp) share: a leg's name in messages, a number's text with
// another decimal separator, the layout of a leg written anew, and the speed
// limits of a leg that has none of its own.

#include <string>

#include "navsim/plan/planfile.h"

namespace navsim {

// "étape n" for the leg of index n - 1.
std::string legName(int index);

// A number's text with `to` as its decimal separator instead of `from`.
std::string withSeparator(std::string text, char from, char to);

// A fresh layout for a leg written anew: the document's separator and line end.
PlanLineLayout freshLayout(const PlanDocument& doc);

// The speed limits of a leg read from a format without them (waypoints), and
// of a first leg inserted: the sample plan's, in km/h.
inline constexpr double kDefaultHorizontalLimit = 60, kDefaultVerticalLimit = 40;

}  // namespace navsim
