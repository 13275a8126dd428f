#pragma once
// The readout memos.

#include <string>

#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

// Writes a readout: checks the fault flags (the value was just computed),
// then clears the memo and adds the line. A Readout's text is made when the
// memo is read. Inline: the runs write about fifteen a cycle.
inline void show(TForm1& f, int memo, const Readout& line) {
  nav::fpCheck(line.v1);
  nav::fpCheck(line.v2);
  f.memoN(memo).set(line);
}
void show(TForm1& f, int memo, std::string text);

void referenceReadouts(TForm1& f, Run& r);  // Memo14..Memo16

}  // namespace navsim
