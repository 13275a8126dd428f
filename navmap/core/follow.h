#pragma once
// "suivi auto": "View later" pressed again and again while navsim flies.
//
// navsim writes carte.txt only after the first minute of a run, so a missing
// position file is a wait, not an error: the step draws nothing and the
// following goes on. Every other failure of "View later" (a file that cannot
// be read, a text that is not a number, a floating-point fault) ends the step
// with its ClickError, as the button does.

#include <string>

#include "navmap/core/mapform.h"

namespace navmap {

enum class FollowStep {
  Drawn,    // the segment to the position read from carte.txt is drawn
  Waiting,  // carte.txt is not there (yet): nothing drawn, the pen kept
};

// One step of the following.
FollowStep followStep(TForm1& form);

// The status line after a step: "en attente de carte.txt" while waiting;
// after a drawn segment, the position it ends at, e.g.
// "suivi auto : 47,3300° N, 121,8900° O, 500 km/h", with the decimal
// separator `sep` (the window's: the user's locale's).
std::string followStatus(FollowStep step, const TForm1& form, char sep = ',');

}  // namespace navmap
