#include "navsim/app/navsim_main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <stdlib.h>
#include <algorithm>
#include <array>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/localereal.h"
#include "common/numreader.h"
#include "common/qt/cmdline.h"
#include "common/qt/display.h"
#include "common/qt/qtsupport.h"
#include "common/scratchfolder.h"
#include "navsim/campaign/campaignmain.h"
#include "navsim/campaign/qt/campaignreport.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/app/mainwindow.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/app/replaybar.h"
#include "navsim/widgets/startconditions.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/core/interrupt.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/flightview/flightview.h"
#include "navsim/outputs/qt/flightplot.h"
#include "navsim/outputs/qt/sessionfiles.h"
#include "navsim/outputs/outputs.h"
#include "navsim/plan/planfile.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

namespace {

// The options that set an edit box, and the box each one fills: in batch mode
// before the presses, in the window before it opens.
struct EditOption {
  const char* name;
  EditBox box;
  const char* help;
};
constexpr std::array<EditOption, kEditBoxes> kEditOptions = {{
    {"altitude", kEditAltitude, "altitude, m (the box \"altitude (m)\")"},
    {"north", kEditNorth, "north of the base point, m (the box \"latitude Nord (m)\")"},
    {"east", kEditEast, "east of the base point, m (the box \"londitude Est (m)\")"},
    {"speed", kEditSpeed, "total speed, km/h (the box \"vitesse abs (km/h)\")"},
    {"heading", kEditHeading, "heading, degrees from north toward east (the box \"lacet (degre)\")"},
    {"vspeed", kEditVerticalSpeed, "vertical speed, km/h, up positive (the box \"vitesse vert (km/h)\")"},
    {"oxidiser", kEditOxidiser, "oxidiser, kg (the box \"comburant\")"},
    {"fuel", kEditFuel, "fuel, kg (the box \"carburant\")"},
}};

// The board driver library when --boards is not given.
constexpr const char* kBoardsVariable = "NAVSIM_BOARDS";

// The end of --help, after the buttons: every mode, the keys, where journals
// go and the exit statuses, in short; navsim(1) tells each at length.
constexpr const char* kHelpNotes =
    "\n"
    "modes:\n"
    "  navsim [OPTIONS]                      the window; --flight-view opens the flight view beside it\n"
    "  navsim --batch [OPTIONS] --press B    the buttons pressed in order, without a window\n"
    "  navsim --replay JOURNAL               a recorded session in the window, with its replay bar\n"
    "  navsim --batch --replay JOURNAL       the session flown again with all its files; with\n"
    "                                        --snapshot FILE.png --at T the panel at session time T,\n"
    "                                        with --view-snapshot FILE --at T [--span A B] the flight view\n"
    "  navsim --edit-plan                    the plan editor alone\n"
    "  navsim --batch --convert-plan IN OUT  a flight plan converted (Table1.txt, cheminspatial.txt,\n"
    "                                        .waypoints, .gpx)\n"
    "  navsim --campaign FILE --out DIR [--engine local|ssh|slurm] [--jobs N] [--sshloginfile FILE]\n"
    "         [--slurm-chunk N]              a campaign: many cases flown, a summary against its gate\n"
    "  navsim --campaign-case FILE --case N --out DIR\n"
    "                                        one case of a campaign, as its engines fly it\n"
    "\n"
    "keys:\n"
    "  window        F2 last start's boxes, F3 flight view, F4 or Pause pause, F5..F9 speed x1 x2 x5\n"
    "                x10 x100, F10 fastest, F11 plan editor, Escape stop the run\n"
    "  replay        space play or pause, + and - speed, Left and Right one cycle, Home and End\n"
    "                the session's start and end\n"
    "  plan editor   Ctrl+O open, Ctrl+S save, Ctrl+Z undo, Ctrl+Y redo, Insert, Delete,\n"
    "                Alt+Up and Alt+Down move a leg\n"
    "\n"
    "journals: the window records every session into $XDG_DATA_HOME/navsim/journals/\n"
    "  (~/.local/share/navsim/journals/ without it) and keeps the newest 50, 200 MB at most;\n"
    "  --journal FILE records elsewhere (batch mode records only so), --no-journal not at all.\n"
    "\n"
    "exit status:\n"
    "  0      done; a campaign's gate passed\n"
    "  1      a press, a snapshot, standard output or a plan conversion failed; a campaign's gate\n"
    "         failed\n"
    "  2      a usage error, a journal or board library that cannot be used, no display; a mistake\n"
    "         in the campaign file, a campaign engine that cannot run\n"
    "  128+N  signal N ended the run after its cycle, its files completed (129 SIGHUP, 130 SIGINT,\n"
    "         143 SIGTERM)\n"
    "\n"
    "See navsim(1), navsim-case(1) and navmap(1).\n";

nav::CommandLine commandLine() {
  using nav::OptionCount;
  using nav::OptionUse;
  std::vector<nav::CliOption> options = {
      {.name = "press", .value = "BUTTON", .help = "press BUTTON; repeat it to press several, in order",
       .count = OptionCount::Required, .missing = "given no button", .unless = "replay"},
      {.name = "fast", .help = "simulated time: the runs do not wait for the clock"},
  };
  for (const EditOption& e : kEditOptions)
    options.push_back({.name = e.name, .value = "T", .help = e.help, .use = OptionUse::Both});
  const std::vector<nav::CliOption> more = {
      {.name = "cursor", .value = "FILE", .help = "the cursor over each run's time, from lines 'T X Y'"},
      {.name = "convert-plan", .value = "IN OUT",
       .help = "convert a flight plan between Table1.txt, cheminspatial.txt, .waypoints and .gpx (written only), "
               "by name and extension; nothing else is done"},
      {.name = "snapshot", .value = "FILE.png",
       .help = "save the instrument panel after the last press, or at the session times of --at",
       .use = OptionUse::Both},
      {.name = "replay", .value = "FILE",
       .help = "fly a recorded session again: in the window with its replay bar, or with all its files in batch mode",
       .use = OptionUse::Both},
      {.name = "at", .value = "T",
       .help = "the snapshot shows the panel at session time T, in seconds; several give FILE-T.png each",
       .use = OptionUse::Both, .count = OptionCount::Repeated},
      {.name = "view-snapshot", .value = "FILE.png|FILE.svg",
       .help = "with --replay and --at T: save the flight view as it stands at session time T"},
      {.name = "span", .value = "A B",
       .help = "the view snapshot draws the track from session time A to B only (seconds)", .pair = true},
      {.name = "journal", .value = "FILE", .help = "record the session into FILE (the window records one by default)",
       .use = OptionUse::Both},
      {.name = "no-journal", .help = "record no journal of the session", .use = OptionUse::Window},
      {.name = "flight-view", .help = "open the flight view beside the window (the plan, the track and the graphs; key F3)",
       .use = OptionUse::Window},
      {.name = "edit-plan",
       .help = "open the plan editor alone on the folder's Table1.txt or cheminspatial.txt (key F11 in the window)",
       .use = OptionUse::Window},
      {.name = "boards", .value = "LIBRARY", .help = "drive the boards through this driver library (or $NAVSIM_BOARDS)",
       .use = OptionUse::Both},
  };
  options.insert(options.end(), more.begin(), more.end());
  // The flight data outputs, from their table: an option with a row per file
  // kind is given once for each.
  for (const OutputFormat& f : outputFormats()) {
    if (!f.help) continue;
    const bool repeated =
        std::count_if(outputFormats().begin(), outputFormats().end(),
                      [&](const OutputFormat& g) { return std::string_view(g.option) == f.option; }) > 1;
    options.push_back({.name = f.option, .value = f.value, .help = f.help, .use = OptionUse::Both,
                       .count = repeated ? OptionCount::Repeated : OptionCount::Once});
  }

  return nav::CommandLine({.name = "navsim",
                           .windowWhat = "opens the window, --altitude ... --fuel filling its boxes",
                           .batchWhat = "presses the buttons in order without a window",
                           .notes = nav::buttonList(kButtons) + kHelpNotes},
                          std::move(options));
}

// The flight data outputs from the command line; the cause of a usage error.
std::optional<std::string> readDataOptions(const nav::CommandLine& cl, DataOptions& o) {
  for (const std::string& name : dataOptionNames())
    for (const std::string& value : cl.values(name))
      if (std::optional<std::string> error = setDataOption(name, value, o)) return error;
  return std::nullopt;
}

// The batch options from the command line; the cause of a usage error.
std::optional<std::string> readBatchOptions(const nav::CommandLine& cl, BatchOptions& o) {
  if (std::optional<std::string> error = nav::readPresses(cl, findButton, o.presses)) return error;
  o.fast = cl.isSet("fast");
  for (const EditOption& e : kEditOptions) o.edits[e.box - 1] = cl.value(e.name);
  if (std::optional<std::string> error = nav::readSnapshot(cl, o.snapshot)) return error;
  if (const std::optional<std::string> cursor = cl.value("cursor")) {
    std::string error;
    if (!loadCursorFile(*cursor, o.cursor, error)) return error;
  }
  return std::nullopt;
}

// The session options: a journal to record or to replay, and the session time
// of a replay's snapshot; the cause of a usage error.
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

bool hasSvgExtension(const std::string& name) {
  return name.size() > 4 && QString::fromStdString(name.substr(name.size() - 4)).toLower() == QStringLiteral(".svg");
}

// A session time in seconds, as --at and --span take it.
bool readSessionTime(const std::string& text, double& t) { return nav::parsePointNumber(text, t) && t >= 0; }

// The view snapshot's options; the cause of a usage error.
std::optional<std::string> readViewOptions(const nav::CommandLine& cl, SessionOptions& o) {
  o.viewSnapshot = cl.value("view-snapshot");
  const std::optional<std::string> span = cl.value("span");
  if (span && !o.viewSnapshot) return "--span needs --view-snapshot";
  if (!o.viewSnapshot) return std::nullopt;
  const std::string& file = *o.viewSnapshot;
  if (!o.replay) return "--view-snapshot needs --replay: it shows a recorded session";
  if (!nav::hasPngExtension(file) && !hasSvgExtension(file))
    return "the view snapshot must be a .png or .svg file: '" + file + "'";
  const std::vector<std::string> times = cl.values("at");
  if (times.empty()) return "--view-snapshot needs --at T, the session time it shows";
  if (times.size() > 1) return "--view-snapshot shows one session time: give --at once";
  o.viewAtText = times.front();
  if (!readSessionTime(o.viewAtText, o.viewAt))
    return "--at takes a session time in seconds, not '" + o.viewAtText + "'";
  if (span) {
    const size_t space = span->find(' ');
    TimeSpan s;
    if (space == std::string::npos || !readSessionTime(span->substr(0, space), s.from) ||
        !readSessionTime(span->substr(space + 1), s.to) || !(s.from < s.to))
      return "--span takes two session times A B in seconds, A before B, not '" + *span + "'";
    o.viewSpan = s;
  }
  return std::nullopt;
}

std::optional<std::string> readSessionOptions(const nav::CommandLine& cl, SessionOptions& o) {
  o.journal = cl.value("journal");
  o.noJournal = cl.isSet("no-journal");
  o.replay = cl.value("replay");
  if (o.replay && cl.isSet("press")) return "--press and --replay go apart: a replay presses what the journal says";
  if (o.journal && o.replay) return "--journal and --replay go apart";
  if (o.journal && o.noJournal) return "--journal and --no-journal go apart";
  if (std::optional<std::string> error = readViewOptions(cl, o)) return error;
  const std::optional<std::string> snapshot = cl.value("snapshot");
  // --at with the view snapshot alone is the view's time.
  const std::vector<std::string> times = snapshot || !o.viewSnapshot ? cl.values("at") : std::vector<std::string>{};
  if (!times.empty() && !snapshot) return "--at needs --snapshot or --view-snapshot";
  if (!times.empty() && cl.batch() && !o.replay) return "--at needs --replay in batch mode";
  if (snapshot && !cl.batch() && (times.empty() || o.replay))
    return "in the window, --snapshot needs --at, and a replay window takes none (use --batch --replay)";
  if (snapshot && !nav::hasPngExtension(*snapshot)) return "the snapshot must be a .png file: '" + *snapshot + "'";
  for (const std::string& at : times) {
    double t = 0;
    if (!nav::parsePointNumber(at, t) || !(t >= 0)) return "--at takes a session time in seconds, not '" + at + "'";
    std::string file = *snapshot;
    if (times.size() > 1) file = file.substr(0, file.size() - 4) + "-" + at + ".png";
    o.snapshots.emplace_back(t, file);
  }
  return std::nullopt;
}

// `--batch --convert-plan IN OUT`, which takes two values and no other
// option: the conversion's status, a usage error, or empty when the command
// line does not ask for it.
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

// Every file the command line names for writing has one of its own: no two
// outputs share one, and none is a file the program reads or writes itself.
// The cause of a usage error.
std::optional<std::string> checkFiles(const nav::CommandLine& cl, const BatchOptions& batch,
                                      const DataOptions& outputs, const SessionOptions& session) {
  std::vector<NamedFile> written = outputFiles(outputs);
  if (batch.snapshot && session.snapshots.empty()) written.push_back({"snapshot", *batch.snapshot});
  for (const auto& [t, file] : session.snapshots) written.push_back({"snapshot", file});
  if (session.viewSnapshot) written.push_back({"view-snapshot", *session.viewSnapshot});
  if (session.journal) written.push_back({"journal", *session.journal});
  std::vector<OwnFile> own = ownFiles();
  if (const std::optional<std::string> cursor = cl.value("cursor")) own.push_back({*cursor, "the cursor file"});
  if (session.replay) own.push_back({*session.replay, "the journal replayed"});
  if (const std::optional<std::string> library = cl.value("boards"); library && !library->empty())
    own.push_back({*library, "the board library"});
  return checkOutputFiles(written, own);
}

// The program and its version, as a journal records them.
std::string programVersion() { return "navsim-" + nav::versionTag(); }

// Flies a recorded session into the flight view's model in a folder of its
// own, removed at the end: the working folder is left as it was. The cause of
// a failure.
std::optional<std::string> flyAside(const Journal& journal, FlightViewModel& model) {
  const nav::ScratchFolder scratch("navsim-view");
  if (!scratch.ok()) return "cannot make a folder for the view: " + scratch.error();
  flyJournalInto(journal, model);
  return std::nullopt;
}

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

// The window in replay mode. The runs of a replay write their files as they
// did, so the replay works in a folder of its own, removed at the end: the
// working folder is left as it was.
int replayWindow(QApplication& app, const Journal& journal, const std::string& path, bool flightView) {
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

// Everything but a campaign: the window, batch mode or a replay.
int navsimSession(int argc, char** argv) {
  nav::CommandLine cl = commandLine();
  if (const std::optional<int> status = convertPlanCommand(cl, argc, argv)) return *status;
  if (const std::optional<int> status = cl.parse(argc, argv)) return *status;
  BatchOptions batch;
  if (cl.batch()) {
    if (const std::optional<std::string> reason = readBatchOptions(cl, batch)) return cl.usageError(*reason);
  }
  DataOptions outputs;  // the flight data, in the window and in batch mode
  if (const std::optional<std::string> reason = readDataOptions(cl, outputs)) return cl.usageError(*reason);
  SessionOptions session;
  if (const std::optional<std::string> reason = readSessionOptions(cl, session)) return cl.usageError(*reason);
  if (const std::optional<std::string> reason = checkFiles(cl, batch, outputs, session))
    return cl.usageError(*reason);
  Journal replayed;
  if (session.replay) {
    std::string error;
    if (!readJournal(*session.replay, replayed, error)) return cl.cannotStart(error);
    // Another release may compute other cycles: its journal is not flown.
    const std::string tag = nav::versionTag();
    if (const std::optional<std::string> problem = releaseProblem(replayed, tag.substr(0, tag.find('+'))))
      return cl.cannotStart("journal '" + *session.replay + "': " + *problem);
    if (!replayed.damage.empty())
      std::fprintf(stderr, "navsim: journal '%s': %s; the session replays up to there\n", session.replay->c_str(),
                   replayed.damage.c_str());
  }

  // The boards: the driver library named, bound before anything runs, or none.
  std::optional<std::string> library = cl.value("boards");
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
    if (outputs.any()) data = std::make_unique<FlightData>(outputs, stderr);
    // SIGINT, SIGTERM and SIGHUP end the run in progress after its cycle and
    // stop the presses (a replay's too); the journal and the flight data are
    // then completed as the objects below go out of scope.
    installInterruptHandlers();
    if (session.replay) {
      // The view's flight first, so that a time outside the session is
      // refused before any file is written.
      FlightViewModel view;
      if (session.viewSnapshot) {
        if (std::optional<std::string> error = flyAside(replayed, view)) return cl.cannotStart(*error);
        if (session.viewAt > view.duration()) {
          char end[32];
          std::snprintf(end, sizeof end, "%.1f", view.duration());
          return cl.usageError("--at " + session.viewAtText + " is outside the session, which lasts " + end + " s");
        }
      }
      // The outputs write the time of day of the runs recorded.
      std::optional<int64_t> recordedStart;
      if (data)
        data->runStartMs = [&recordedStart, own = data->runStartMs](double runTime) {
          return recordedStart ? *recordedStart : own(runTime);
        };
      int status = replayBatch(replayed,
                               {session.snapshots.empty() ? batch.snapshot : std::nullopt, session.snapshots,
                                interruptSignal, [&recordedStart](std::optional<int64_t> ms) { recordedStart = ms; }},
                               *board, stdout, stderr, nav::savePng, data.get());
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
    batch.interruptSignal = interruptSignal;
    JournalRecorder journal;
    if (session.journal) {
      std::string error;
      if (!journal.open(*session.journal, programVersion(), nav::localeDecimalSeparator(), error))
        return cl.cannotStart(error);
      // The journal records the runs' wall-clock start that the outputs write.
      if (data) data->runStartMs = [&journal](double runTime) { return journal.runStartMs(runTime); };
    }
    return runBatch(batch, *board, stdout, stderr, nav::savePng, data.get(), journal.isOpen() ? &journal : nullptr);
  }

  if (session.replay && outputs.any())
    return cl.usageError("a replay in the window writes nothing; --batch --replay writes the files of a session");

  if (cl.isSet("edit-plan") &&
      (session.replay || session.journal || outputs.any() || cl.isSet("flight-view") || !session.snapshots.empty()))
    return cl.usageError("--edit-plan opens the plan editor alone: it flies, records and writes nothing else");

  std::unique_ptr<QApplication> app = nav::openDisplay("navsim", argc, argv);
  if (!app) return 2;
  // Qt sets the C library's locale from the environment; the text files are
  // written with a decimal point whatever the user's locale, so the numeric
  // part stays "C". The edit boxes use the user's separator explicitly.
  std::setlocale(LC_NUMERIC, "C");

  if (cl.isSet("edit-plan")) {
    // The preview flies from the options' boxes, else the last start's, else
    // the sample flight's; nothing is flown or recorded but the preview.
    std::array<std::optional<std::string>, kEditBoxes> given;
    for (const EditOption& e : kEditOptions) given[e.box - 1] = cl.value(e.name);
    PreviewSource source;
    const std::array<std::string, kEditBoxes> conditions = standaloneConditions(given, source.origin);
    source.conditions = [conditions] { return conditions; };
    source.separator = nav::localeDecimalSeparator();
    PlanEditor editor(std::move(source));
    editor.setFont(nav::windowFont());
    editor.show();
    editor.openWorkingPlan();
    return app->exec();
  }

  std::unique_ptr<FlightData> data;
  if (outputs.any()) data = std::make_unique<FlightData>(outputs, stderr);
  const bool flightView = cl.isSet("flight-view");
  if (session.replay) return replayWindow(*app, replayed, *session.replay, flightView);

  TForm1 form;
  form.decimalSeparator = nav::localeDecimalSeparator();
  for (const EditOption& e : kEditOptions)
    if (const std::optional<std::string> text = cl.value(e.name)) form.edit[e.box - 1] = *text;
  form.observer = data.get();
  // Every window session leaves a journal, in the user's data folder unless
  // told where or told not to.
  JournalRecorder journal;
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
    observers.add(data.get());
    observers.add(&window.flightModel());
    // A window session has no end: its view keeps older runs thinned.
    window.flightModel().setThinsOlderRuns(true);
    form.observer = &observers;
    window.host().setBoard(*board);
    if (journal.isOpen()) window.setRecorder(&journal);
    window.host().snapshotsAt(session.snapshots);
    const std::unique_ptr<QSocketNotifier> interrupts = watchInterrupts(window);
    window.show();
    if (flightView) window.showFlightView();
    status = app->exec();
    form.observer = data.get();
  }
  form.trajectoire.close();
  if (const int sig = interruptSignal()) status = interruptStatus(sig);
  return status;
}

}  // namespace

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
