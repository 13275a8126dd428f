#pragma once
// The start run's regulation (the old-regulation run reuses its heading loop).

#include "navsim/core/run.h"

namespace navsim {

void regulate(TForm1& f, Run& r);
void altitudeLoop(TForm1& f, Run& r, const double* row);
void distanceLoop(TForm1& f, Run& r, const double* row);
void headingLoop(TForm1& f, Run& r);

}  // namespace navsim
