#include "navsim/app/navsim_main.h"

#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "common/qt/cmdline.h"
#include "common/qt/display.h"
#include "navsim/app/modes.h"
#include "navsim/app/options.h"
#include "navsim/campaign/campaignmain.h"
#include "navsim/campaign/qt/campaignreport.h"
#include "navsim/core/board.h"
#include "navsim/core/interrupt.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/outputs/qt/sessionfiles.h"
#include "navsim/session/journal.h"

namespace navsim {

namespace {

// The board driver library when --boards is not given.
constexpr const char* kBoardsVariable = "NAVSIM_BOARDS";

// The program's status once standard output is complete: a console trace
// that could not be written whole (a full disk, /dev/full, a closed pipe) is
// an error, said in one line.
int endStandardOutput(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const int error = errno;
  std::fprintf(stderr, "navsim: cannot write standard output%s%s: the console trace is incomplete\n",
               error ? ": " : "", error ? std::strerror(error) : "");
  std::fflush(stderr);
  return status == 0 ? 1 : status;
}

// Everything but a campaign: the options, the journal replayed and the
// boards, then the mode they ask for (modes.h).
int navsimSession(int argc, char** argv) {
  nav::CommandLine cl = commandLine();
  if (const std::optional<int> status = convertPlanCommand(cl, argc, argv)) return *status;
  NavsimOptions o;
  if (const std::optional<int> status = readCommandLine(cl, argc, argv, o)) return *status;
  Journal replayed;
  if (o.session.replay) {
    std::string error;
    if (!readJournal(*o.session.replay, replayed, error)) return cl.cannotStart(error);
    // Another release may compute other cycles: its journal is not flown.
    const std::string tag = nav::versionTag();
    if (const std::optional<std::string> problem = releaseProblem(replayed, tag.substr(0, tag.find('+'))))
      return cl.cannotStart("journal '" + *o.session.replay + "': " + *problem);
    if (!replayed.damage.empty())
      std::fprintf(stderr, "navsim: journal '%s': %s; the session replays up to there\n", o.session.replay->c_str(),
                   replayed.damage.c_str());
  }

  // The boards: the driver library named, bound before anything runs, or none.
  std::optional<std::string> library = o.boards;
  if (!library) {
    const char* v = std::getenv(kBoardsVariable);
    if (v && *v) library = v;
  }
  std::unique_ptr<Board> board = std::make_unique<NullBoard>();
  if (library && !library->empty()) {
    std::string error;
    std::unique_ptr<LibraryBoard> bound = LibraryBoard::load(*library, error);
    if (!bound) return cl.cannotStart(error);
    if (!bound->note().empty()) std::fprintf(stderr, "navsim: warning: %s\n", bound->note().c_str());
    board = std::move(bound);
  }

  if (cl.batch()) {
    std::unique_ptr<FlightData> data;
    if (o.outputs.any()) data = std::make_unique<FlightData>(o.outputs, stderr);
    // SIGINT, SIGTERM and SIGHUP end the run in progress after its cycle and
    // stop the presses (a replay's too); the journal and the flight data are
    // then completed as the objects below go out of scope.
    installInterruptHandlers();
    if (o.session.replay) return batchReplay(cl, o, replayed, *board, data.get());
    return batchSession(cl, o, *board, data.get());
  }

  if (const std::optional<std::string> reason = windowOptionsProblem(o)) return cl.usageError(*reason);

  std::unique_ptr<QApplication> app = nav::openDisplay("navsim", argc, argv);
  if (!app) return 2;
  // Qt sets the C library's locale from the environment; the text files are
  // written with a decimal point whatever the user's locale, so the numeric
  // part stays "C". The edit boxes use the user's separator explicitly.
  std::setlocale(LC_NUMERIC, "C");

  if (o.editPlan) return planEditorAlone(*app, o);

  std::unique_ptr<FlightData> data;
  if (o.outputs.any()) data = std::make_unique<FlightData>(o.outputs, stderr);
  if (o.session.replay) return replayWindow(*app, replayed, *o.session.replay, o.flightView, o.session.snapshots);
  return windowSession(*app, o, *board, data.get());
}

}  // namespace

std::string programVersion() { return "navsim-" + nav::versionTag(); }

int navsimMain(int argc, char** argv) {
  registerQtOutputs();
  if (isCampaignCommand(argc, argv)) {
    NullBoard board;
    return campaignMain(argc, argv, board, {writeCampaignReport, programVersion()});
  }
  // A reader that goes away (a pipe named as an output, standard output into
  // a pipe) makes the writes fail with EPIPE, each output then saying so
  // once, instead of ending the program. Not for a campaign: the programs it
  // starts would inherit it.
  std::signal(SIGPIPE, SIG_IGN);
  return endStandardOutput(navsimSession(argc, argv));
}

}  // namespace navsim
