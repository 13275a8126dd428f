#pragma once
// The program's options: the table of its command line, and what a command
// line says read into a plain struct, each option and the files they name
// checked on the way.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/qt/cmdline.h"
#include "navsim/core/batch.h"
#include "navsim/core/form.h"
#include "navsim/flightview/flightview.h"
#include "navsim/outputs/outputs.h"

namespace navsim {

// The session options: a journal to record or to replay, and the session time
// of a replay's snapshot.
struct SessionOptions {
  std::optional<std::string> journal;  // --journal FILE
  bool noJournal = false;              // --no-journal
  std::optional<std::string> replay;   // --replay FILE
  // The snapshots at session times (--snapshot FILE.png with --at T): one
  // --at names the file FILE.png, several FILE-T.png each.
  std::vector<std::pair<double, std::string>> snapshots;
  // The flight view at a session time (--view-snapshot FILE with --at T),
  // its track limited to --span A B.
  std::optional<std::string> viewSnapshot;
  double viewAt = 0;
  std::string viewAtText;
  std::optional<TimeSpan> viewSpan;
};

// What the command line asks for.
struct NavsimOptions {
  BatchOptions batch;  // read with --batch only
  DataOptions outputs;  // the flight data, in the window and in batch mode
  SessionOptions session;
  // The texts given for the edit boxes (--altitude ... --fuel), by box.
  std::array<std::optional<std::string>, kEditBoxes> edits;
  std::optional<std::string> boards;  // --boards LIBRARY
  bool flightView = false;            // --flight-view
  bool editPlan = false;              // --edit-plan
};

// The program's command line: its options, those of the flight data from the
// table of outputs.
nav::CommandLine commandLine();

// Parses the command line and reads it into `o`: the batch options (with
// --batch), the flight data, the session options, then the files they name,
// each of its own. The program's status when it ends there (a usage error,
// the help, the version), else empty.
std::optional<int> readCommandLine(nav::CommandLine& cl, int argc, char** argv, NavsimOptions& o);

// What the window cannot do of what the options ask: the cause of a usage
// error, once the journal replayed is read and the boards bound.
std::optional<std::string> windowOptionsProblem(const NavsimOptions& o);

}  // namespace navsim
