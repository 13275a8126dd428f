// The modes without a window: batch mode, the batch replay of a journal, and
// the conversion of a flight plan.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/localereal.h"
#include "common/qt/qtsupport.h"
#include "common/scratchfolder.h"
#include "navsim/app/modes.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/interrupt.h"
#include "navsim/flightview/flightview.h"
#include "navsim/flightview/qt/flightfigure.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/plan/planfile.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

// A session time as given: its shortest text.
std::string timeText(double t) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, t);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string outsideTheSession(double duration) {
  char end[32];
  std::snprintf(end, sizeof end, "%.1f", duration);
  return " is outside the session, which lasts " + std::string(end) + " s";
}

namespace {

// Flies a recorded session into the flight view's model in a folder of its
// own, removed at the end: the working folder is left as it was. The cause of
// a failure.
std::optional<std::string> flyAside(const Journal& journal, FlightViewModel& model) {
  const nav::ScratchFolder scratch("navsim-view");
  if (!scratch.ok()) return "cannot make a folder for the view: " + scratch.error();
  flyJournalInto(journal, model);
  return std::nullopt;
}

}  // namespace

std::optional<int> convertPlanCommand(const nav::CommandLine& cl, int argc, char** argv) {
  std::vector<std::string> rest;
  bool batch = false, asked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "--batch")
      batch = true;
    else
      rest.push_back(a);
    asked = asked || a == "--convert-plan";
  }
  if (!asked) return std::nullopt;
  if (!batch || rest.size() != 3 || rest[0] != "--convert-plan")
    return cl.usageError("--convert-plan takes IN and OUT, with --batch and no other option");
  return convertPlan(rest[1], rest[2], stderr);
}

int batchReplay(const nav::CommandLine& cl, const NavsimOptions& o, const Journal& replayed, Board& board,
                FlightData* data) {
  const SessionOptions& session = o.session;
  // The session flown aside first (the view's flight), so that a time
  // outside the session is refused before any file is written: the view's
  // time and span, and the panel's snapshot times.
  FlightViewModel view;
  if (session.viewSnapshot || !session.snapshots.empty()) {
    if (std::optional<std::string> error = flyAside(replayed, view)) return cl.cannotStart(*error);
    const std::string lasts = outsideTheSession(view.duration());
    if (session.viewSnapshot && session.viewAt > view.duration())
      return cl.usageError("--at " + session.viewAtText + lasts);
    if (session.viewSnapshot && session.viewSpan && !(session.viewSpan->to <= view.duration()))
      return cl.usageError("--span " + timeText(session.viewSpan->from) + " " + timeText(session.viewSpan->to) + lasts);
    for (const auto& [t, file] : session.snapshots)
      if (t > view.duration()) return cl.usageError("--at " + timeText(t) + lasts);
  }
  // The outputs write the time of day of the runs recorded.
  std::optional<int64_t> recordedStart;
  if (data)
    data->runStartMs = [&recordedStart, own = data->runStartMs](double runTime) {
      return recordedStart ? *recordedStart : own(runTime);
    };
  int status = replayBatch(replayed,
                           {session.snapshots.empty() ? o.batch.snapshot : std::nullopt, session.snapshots,
                            interruptSignal, [&recordedStart](std::optional<int64_t> ms) { recordedStart = ms; }},
                           board, stdout, stderr, nav::savePng, data);
  if (session.viewSnapshot) {
    nav::ensureOffscreenApplication();
    std::optional<std::string> error;
    {
      nav::QuietQt quiet;
      error = saveFigure(view, session.viewAt, session.viewSpan, QSize(kViewSnapshotWidth, kViewSnapshotHeight),
                         QString(), *session.viewSnapshot);
    }
    if (error) {
      std::fflush(stdout);
      std::fprintf(stderr, "error: cannot write the view snapshot '%s': %s\n", session.viewSnapshot->c_str(),
                   error->c_str());
      status = 1;
    }
  }
  return status;
}

int batchSession(const nav::CommandLine& cl, NavsimOptions& o, Board& board, FlightData* data) {
  BatchOptions& batch = o.batch;
  batch.interruptSignal = interruptSignal;
  JournalRecorder journal;
  if (o.session.journal) {
    std::string error;
    if (!journal.open(*o.session.journal, programVersion(), nav::localeDecimalSeparator(), error))
      return cl.cannotStart(error);
    // The journal records the runs' wall-clock start that the outputs write.
    if (data) data->runStartMs = [&journal](double runTime) { return journal.runStartMs(runTime); };
  }
  int status = runBatch(batch, board, stdout, stderr, nav::savePng, data, journal.isOpen() ? &journal : nullptr);
  // A journal that stopped being written (a full disk) is an error of the
  // session's, said once its outputs are complete.
  if (!journal.problem().empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s (the session is recorded up to there)\n", journal.problem().c_str());
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace navsim
