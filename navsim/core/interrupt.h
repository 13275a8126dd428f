#pragma once
// The signals that ask the program to end: SIGINT (Ctrl+C), SIGTERM and
// SIGHUP (a logout). The first one ends the run in progress after its current
// cycle, as closing the window does, and the program ends once its outputs
// are complete; a second signal of the same kind ends it at once.
//
// The handler only records the signal and writes a byte to a pipe; the run
// loop asks interruptSignal() after every cycle (through its host), and the
// window's event loop watches interruptWakeFd().

namespace navsim {

// Installs the handlers and the pipe (once; later calls do nothing). False
// when the pipe or a handler could not be set up (the signals then end the
// program as they would without it).
bool installInterruptHandlers();
// The first signal received since the handlers were installed, or 0.
int interruptSignal();
// The read end of the pipe a signal writes to, or -1 before installation.
int interruptWakeFd();
// Empties the pipe (after its descriptor woke an event loop).
void drainInterruptWake();
// The program's status after signal `sig`: 128 + sig (130, 143, 129).
inline int interruptStatus(int sig) { return 128 + sig; }

}  // namespace navsim
