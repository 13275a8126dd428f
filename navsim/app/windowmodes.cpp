// The modes with a window: the window over the runs, the replay window of a
// journal, and the plan editor alone.

#include <QApplication>
#include <QSocketNotifier>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <array>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "common/localereal.h"
#include "common/qt/qtsupport.h"
#include "common/scratchfolder.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/modes.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/board.h"
#include "navsim/core/form.h"
#include "navsim/core/interrupt.h"
#include "navsim/core/observer.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/session/journal.h"
#include "navsim/widgets/startconditions.h"

namespace navsim {

namespace {

// An interrupting signal wakes the event loop through its pipe: the run in
// progress ends after its cycle, then the window closes as if the user had
// closed it. Empty when the handlers could not be installed.
std::unique_ptr<QSocketNotifier> watchInterrupts(MainWindow& window) {
  if (!installInterruptHandlers()) return nullptr;
  auto interrupts = std::make_unique<QSocketNotifier>(interruptWakeFd(), QSocketNotifier::Read);
  QObject::connect(interrupts.get(), &QSocketNotifier::activated, &window, [&window] {
    drainInterruptWake();
    if (const int sig = interruptSignal()) window.interrupt(sig);
  });
  return interrupts;
}

}  // namespace

int planEditorAlone(QApplication& app, const NavsimOptions& o) {
  // The preview flies from the options' boxes, else the last start's, else
  // the sample flight's; nothing is flown or recorded but the preview.
  PreviewSource source;
  const std::array<std::string, kEditBoxes> conditions = standaloneConditions(o.edits, source.origin);
  source.conditions = [conditions] { return conditions; };
  source.separator = nav::localeDecimalSeparator();
  PlanEditor editor(std::move(source));
  editor.setFont(nav::windowFont());
  editor.show();
  editor.openWorkingPlan();
  return app.exec();
}

int replayWindow(QApplication& app, const Journal& journal, const std::string& path, bool flightView,
                 const std::vector<std::pair<double, std::string>>& snapshots) {
  // A signal while the session is laid out (seconds for a long one) ends the
  // program once its folder is removed.
  installInterruptHandlers();
  const nav::ScratchFolder scratch("navsim-replay");
  if (!scratch.ok()) {
    std::fprintf(stderr, "navsim: cannot make a folder for the replay: %s\n", scratch.error().c_str());
    return 2;
  }
  int status = 0;
  {
    TForm1 form;
    MainWindow window(form);
    auto* bar = new ReplayBar(window, journal);
    if (const int sig = interruptSignal()) {
      delete bar;
      return interruptStatus(sig);
    }
    // A snapshot time after the session's end is refused before the window
    // shows, as batch mode refuses it.
    const double lasts = bar->timeline().outline().duration;
    for (const auto& [t, file] : snapshots)
      if (t > lasts) {
        std::fprintf(stderr, "navsim: --at %s%s\n", timeText(t).c_str(), outsideTheSession(lasts).c_str());
        delete bar;
        return 2;
      }
    bar->snapshotsAt(snapshots);
    window.setReplayMode(QString::fromStdString(std::filesystem::path(path).filename().string()), bar);
    // A signal closes the replay window as closing it by hand does.
    const std::unique_ptr<QSocketNotifier> interrupts = watchInterrupts(window);
    window.show();
    if (flightView) window.showFlightView();
    status = app.exec();
    form.trajectoire.close();
  }
  if (const int sig = interruptSignal()) status = interruptStatus(sig);
  return status;
}

int windowSession(QApplication& app, const NavsimOptions& o, Board& board, FlightData* data) {
  const SessionOptions& session = o.session;
  TForm1 form;
  form.decimalSeparator = nav::localeDecimalSeparator();
  for (int box = 1; box <= kEditBoxes; ++box)
    if (const std::optional<std::string>& text = o.edits[box - 1]) form.edit[box - 1] = *text;
  form.observer = data;
  // Every window session leaves a journal, in the user's data folder unless
  // told where or told not to.
  JournalRecorder journal;
  std::string journalPath;
  if (!session.noJournal) {
    std::string path, error;
    if (session.journal) {
      path = *session.journal;
    } else {
      const std::string folder = journalFolder();
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      path = newJournalPath(folder, std::time(nullptr));
    }
    journalPath = path;
    if (journal.open(path, programVersion(), form.decimalSeparator, error)) {
      if (!session.journal) pruneJournals(std::filesystem::path(path).parent_path(), path);
      if (data) data->runStartMs = [&journal](double runTime) { return journal.runStartMs(runTime); };
    } else {
      std::fprintf(stderr, "navsim: warning: %s (the session is not recorded)\n", error.c_str());
    }
  }
  int status = 0;
  // A long window session frees and takes again large blocks of a size that
  // grows with the session (the flight view's track and lines): each goes
  // back to the system when freed, rather than staying in a heap that the
  // next, slightly larger block would make grow.
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  {
    MainWindow window(form);
    // The flight data outputs, then the flight view, hear the runs.
    FlightObservers observers;
    observers.add(data);
    observers.add(&window.flightModel());
    // A window session has no end: its view keeps older runs thinned.
    window.flightModel().setThinsOlderRuns(true);
    form.observer = &observers;
    window.host().setBoard(board);
    if (journal.isOpen()) {
      window.setRecorder(&journal);
      window.setSessionName(QString::fromStdString(std::filesystem::path(journalPath).filename().string()));
    }
    window.host().snapshotsAt(session.snapshots);
    const std::unique_ptr<QSocketNotifier> interrupts = watchInterrupts(window);
    window.show();
    if (o.flightView) window.showFlightView();
    status = app.exec();
    form.observer = data;
  }
  form.trajectoire.close();
  if (!journal.problem().empty())
    std::fprintf(stderr, "navsim: warning: %s (the session is recorded up to there)\n", journal.problem().c_str());
  if (const int sig = interruptSignal()) status = interruptStatus(sig);
  return status;
}

}  // namespace navsim
