#pragma once
// The start run's set-up and one of its cycles (Button1Click flies them;
// benchmarks and tests call them directly).

#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

void startRunSetUp(TForm1& f, Run& r);
void startRunCycle(TForm1& f, Run& r);

}  // namespace navsim
