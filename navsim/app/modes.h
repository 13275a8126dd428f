#pragma once
// The program's modes, one function each, between which navsimMain chooses
// (navsim_main.cpp) once it has read the options (options.h), the journal
// replayed and the boards: batch mode, batch replay and the plan conversion
// (batchmodes.cpp); the window, the replay window and the plan editor alone
// (windowmodes.cpp). Each returns the program's status.

#include <optional>
#include <string>

#include "common/qt/cmdline.h"
#include "navsim/app/options.h"

class QApplication;

namespace navsim {

class Board;
class FlightData;
struct Journal;

// The program and its version, as a journal records them.
std::string programVersion();

// A session time as the user gave it: its shortest text ("412", "12.4").
std::string timeText(double t);
// What refuses a time or span outside a session of `duration` seconds:
// " is outside the session, which lasts 16.4 s", after the option named.
std::string outsideTheSession(double duration);

// `--batch --convert-plan IN OUT`, which takes two values and no other
// option: the conversion's status, a usage error, or empty when the command
// line does not ask for it.
std::optional<int> convertPlanCommand(const nav::CommandLine& cl, int argc, char** argv);

// Batch mode: the presses in order, the session recorded into --journal when
// given; `data` (or null) writes the flight data.
int batchSession(const nav::CommandLine& cl, NavsimOptions& o, Board& board, FlightData* data);

// `--batch --replay`: the recorded session flown again with its files and
// snapshots, and the view snapshot at its session time.
int batchReplay(const nav::CommandLine& cl, const NavsimOptions& o, const Journal& journal, Board& board,
                FlightData* data);

// `--edit-plan`: the plan editor alone on the working folder's plan.
int planEditorAlone(QApplication& app, const NavsimOptions& o);

// The window in replay mode. The runs of a replay write their files as they
// did, so the replay works in a folder of its own, removed at the end: the
// working folder is left as it was.
int replayWindow(QApplication& app, const Journal& journal, const std::string& path, bool flightView,
                 const std::vector<std::pair<double, std::string>>& snapshots);

// The window over the runs, recording its journal unless told not to.
int windowSession(QApplication& app, const NavsimOptions& o, Board& board, FlightData* data);

}  // namespace navsim
