/*
 * Turns the navsim command line into NavsimOptions. commandLine() builds the option table that
 * parsing and --help share: the presses, one option per edit box, the session options and the
 * flight-data outputs drawn from their own table. readCommandLine parses argv and then runs the
 * readers in a fixed order: batch options (batch mode only), data outputs, session options, then
 * the file check over everything read. Each reader returns the cause of a usage error or nothing,
 * and the first cause ends the reading as cl.usageError's status. windowOptionsProblem is a
 * separate check that navsimSession makes only on the way to the window.
 */
#include "navsim/app/options.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/numreader.h"
#include "navsim/core/buttons.h"

namespace navsim {

namespace {

// The options that set an edit box, and the box each one fills: in batch mode
// before the presses, in the window before it opens.
struct EditOption {
  // The option's name as the command line spells it after the dashes, and the key cl.value looks
  // it up by.
  const char* name;
  // The box counts from 1: the readers store the option's value at index box - 1 of their edits
  // array.
  EditBox box;
  // The text --help shows beside the option.
  const char* help;
};
// One row per edit box, in the order the options are added to the table.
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

}  // namespace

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
    "         in the campaign file, a plan or cursor file it cannot read, an output folder of\n"
    "         another campaign, a campaign engine that cannot run, a summary not written\n"
    "  128+N  signal N ended the run after its cycle, its files completed, or stopped a campaign\n"
    "         after the summary of what flew (129 SIGHUP, 130 SIGINT, 143 SIGTERM)\n"
    "\n"
    "See navsim(1), navsim-case(1) and navmap(1).\n";


// The order of options below is the order they enter the table: press and fast, the eight edit
// boxes, the session and file options, then the outputs.
nav::CommandLine commandLine() {
  using nav::OptionCount;
  using nav::OptionUse;
  // --press may repeat and is required, with "given no button" as its complaint, and its .unless
  // names replay; a replay takes its presses from the journal instead.
  std::vector<nav::CliOption> options = {
      {.name = "press", .value = "BUTTON", .help = "press BUTTON; repeat it to press several, in order",
       .count = OptionCount::Required, .missing = "given no button", .unless = "replay"},
      {.name = "fast", .help = "simulated time: the runs do not wait for the clock"},
  };
  // The edit options take one value each and are accepted in both batch mode and the window.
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
  // The session and file options go after the edit boxes.
  options.insert(options.end(), more.begin(), more.end());
  // The flight data outputs, from their table: an option with a row per file
  // kind is given once for each.
  for (const OutputFormat& f : outputFormats()) {
    // A format row without help text adds no option.
    if (!f.help) continue;
    // Counts the rows that share this row's option; if two rows name the same option, the count is
    // 2, so the option may be given once for each file kind.
    const bool repeated =
        std::count_if(outputFormats().begin(), outputFormats().end(),
                      [&](const OutputFormat& g) { return std::string_view(g.option) == f.option; }) > 1;
    options.push_back({.name = f.option, .value = f.value, .help = f.help, .use = OptionUse::Both,
                       .count = repeated ? OptionCount::Repeated : OptionCount::Once});
  }

  // The help notes are the button list followed by the modes, keys, journals and exit statuses.
  return nav::CommandLine({.name = "navsim",
                           .windowWhat = "opens the window, --altitude ... --fuel filling its boxes",
                           .batchWhat = "presses the buttons in order without a window",
                           .notes = nav::buttonList(kButtons) + kHelpNotes},
                          std::move(options));
}

namespace {

// The flight data outputs from the command line; the cause of a usage error.
std::optional<std::string> readDataOptions(const nav::CommandLine& cl, DataOptions& o) {
  // Every value of every data option is passed to setDataOption in turn; the first error stops the
  // loop and leaves the rest unread.
  for (const std::string& name : dataOptionNames())
    for (const std::string& value : cl.values(name))
      if (std::optional<std::string> error = setDataOption(name, value, o)) return error;
  return std::nullopt;
}

// The batch options from the command line; the cause of a usage error.
std::optional<std::string> readBatchOptions(const nav::CommandLine& cl, BatchOptions& o) {
  // The presses come first, so a bad button is reported before any other batch option.
  if (std::optional<std::string> error = nav::readPresses(cl, findButton, o.presses)) return error;
  o.fast = cl.isSet("fast");
  // An edit option that is not given stores an empty optional in its slot.
  for (const EditOption& e : kEditOptions) o.edits[e.box - 1] = cl.value(e.name);
  if (std::optional<std::string> error = nav::readSnapshot(cl, o.snapshot)) return error;
  if (const std::optional<std::string> cursor = cl.value("cursor")) {
    std::string error;
    // The cursor file is loaded here, so a file that cannot be read becomes a usage error before
    // any run starts.
    if (!loadCursorFile(*cursor, o.cursor, error)) return error;
  }
  return std::nullopt;
}

bool hasSvgExtension(const std::string& name) {
  // The last four characters are compared without regard to case, so "view.SVG" passes, while
  // ".svg" alone is refused because the name must be longer than four characters.
  return name.size() > 4 && QString::fromStdString(name.substr(name.size() - 4)).toLower() == QStringLiteral(".svg");
}

// A session time in seconds, as --at and --span take it.
bool readSessionTime(const std::string& text, double& t) { return nav::parsePointNumber(text, t) && t >= 0; }

// The view snapshot's options; the cause of a usage error.
std::optional<std::string> readViewOptions(const nav::CommandLine& cl, SessionOptions& o) {
  // The checks run in a fixed order: --span without --view-snapshot is refused first; without
  // --view-snapshot nothing else is checked.
  o.viewSnapshot = cl.value("view-snapshot");
  const std::optional<std::string> span = cl.value("span");
  if (span && !o.viewSnapshot) return "--span needs --view-snapshot";
  if (!o.viewSnapshot) return std::nullopt;
  const std::string& file = *o.viewSnapshot;
  if (!o.replay) return "--view-snapshot needs --replay: it shows a recorded session";
  if (!nav::hasPngExtension(file) && !hasSvgExtension(file))
    return "the view snapshot must be a .png or .svg file: '" + file + "'";
  // The view snapshot shows exactly one time, so --at must appear once: none and two are both
  // refused.
  const std::vector<std::string> times = cl.values("at");
  if (times.empty()) return "--view-snapshot needs --at T, the session time it shows";
  if (times.size() > 1) return "--view-snapshot shows one session time: give --at once";
  o.viewAtText = times.front();
  // readSessionTime refuses negative times and anything parsePointNumber does not accept.
  if (!readSessionTime(o.viewAtText, o.viewAt))
    return "--at takes a session time in seconds, not '" + o.viewAtText + "'";
  if (span) {
    // The span splits at its first space: "2 10" gives from 2 and to 10, while "10 2" and "5 5"
    // fail the from-before-to test.
    const size_t space = span->find(' ');
    TimeSpan s;
    if (space == std::string::npos || !readSessionTime(span->substr(0, space), s.from) ||
        !readSessionTime(span->substr(space + 1), s.to) || !(s.from < s.to))
      return "--span takes two session times A B in seconds, A before B, not '" + *span + "'";
    o.viewSpan = s;
  }
  return std::nullopt;
}

// The journal, replay and snapshot options; the cause of a usage error.
std::optional<std::string> readSessionOptions(const nav::CommandLine& cl, SessionOptions& o) {
  o.journal = cl.value("journal");
  o.noJournal = cl.isSet("no-journal");
  o.replay = cl.value("replay");
  // The three pairs of options refused together are tested before the view options are read.
  if (o.replay && cl.isSet("press")) return "--press and --replay go apart: a replay presses what the journal says";
  if (o.journal && o.replay) return "--journal and --replay go apart";
  if (o.journal && o.noJournal) return "--journal and --no-journal go apart";
  if (std::optional<std::string> error = readViewOptions(cl, o)) return error;
  const std::optional<std::string> snapshot = cl.value("snapshot");
  // --at with the view snapshot alone is the view's time.
  const std::vector<std::string> times = snapshot || !o.viewSnapshot ? cl.values("at") : std::vector<std::string>{};
  // This refusal can only happen when neither snapshot option is given.
  if (!times.empty() && !snapshot) return "--at needs --snapshot or --view-snapshot";
  if (!times.empty() && cl.batch() && !o.replay) return "--at needs --replay in batch mode";
  // In batch mode, --snapshot without --at saves the panel after the last press; the window has no
  // last press, so it needs a time.
  if (snapshot && !cl.batch() && times.empty()) return "in the window, --snapshot needs --at";
  if (snapshot && !nav::hasPngExtension(*snapshot)) return "the snapshot must be a .png file: '" + *snapshot + "'";
  for (const std::string& at : times) {
    double t = 0;
    // Rejects negative times; written as !(t >= 0), the test also rejects a NaN.
    if (!nav::parsePointNumber(at, t) || !(t >= 0)) return "--at takes a session time in seconds, not '" + at + "'";
    std::string file = *snapshot;
    // With several times, each file is named from the --at text as given: "panel.png" with --at
    // 12.4 and --at 30 gives "panel-12.4.png" and "panel-30.png". The four characters removed are
    // the ".png" checked just above.
    if (times.size() > 1) file = file.substr(0, file.size() - 4) + "-" + at + ".png";
    o.snapshots.emplace_back(t, file);
  }
  return std::nullopt;
}

// Every file the command line names for writing has one of its own: no two
// outputs share one, and none is a file the program reads or writes itself.
// The cause of a usage error.
std::optional<std::string> checkFiles(const nav::CommandLine& cl, const BatchOptions& batch,
                                      const DataOptions& outputs, const SessionOptions& session) {
  std::vector<NamedFile> written = outputFiles(outputs);
  // The plain batch snapshot is counted only when no --at times replace it with per-time files.
  if (batch.snapshot && session.snapshots.empty()) written.push_back({"snapshot", *batch.snapshot});
  for (const auto& [t, file] : session.snapshots) written.push_back({"snapshot", file});
  if (session.viewSnapshot) written.push_back({"view-snapshot", *session.viewSnapshot});
  if (session.journal) written.push_back({"journal", *session.journal});
  std::vector<OwnFile> own = ownFiles();
  // The session's inputs are never among the files its runs write in the
  // working folder (a replay window flies in a folder of its own).
  std::vector<OwnFile> inputs;
  if (const std::optional<std::string> cursor = cl.value("cursor")) inputs.push_back({*cursor, "the cursor file"});
  if (session.replay) inputs.push_back({*session.replay, "the journal replayed"});
  // The inputs are checked against the files the runs write in the working folder only in batch
  // mode, as the comment above explains for a replay window.
  if (cl.batch())
    if (std::optional<std::string> problem = checkInputFiles(inputs, own)) return problem;
  // After that, the inputs and the board library join the files that no output may name.
  own.insert(own.end(), inputs.begin(), inputs.end());
  if (const std::optional<std::string> library = cl.value("boards"); library && !library->empty())
    own.push_back({*library, "the board library"});
  return checkOutputFiles(written, own);
}

}  // namespace

std::optional<int> readCommandLine(nav::CommandLine& cl, int argc, char** argv, NavsimOptions& o) {
  // cl.parse may end the reading with a status of its own before any option is read.
  if (const std::optional<int> status = cl.parse(argc, argv)) return *status;
  // Batch options are read only in batch mode; in the window, o.batch keeps its defaults.
  if (cl.batch()) {
    if (const std::optional<std::string> reason = readBatchOptions(cl, o.batch)) return cl.usageError(*reason);
  }
  if (const std::optional<std::string> reason = readDataOptions(cl, o.outputs)) return cl.usageError(*reason);
  if (const std::optional<std::string> reason = readSessionOptions(cl, o.session)) return cl.usageError(*reason);
  if (const std::optional<std::string> reason = checkFiles(cl, o.batch, o.outputs, o.session))
    return cl.usageError(*reason);
  // The edit values are stored again in o.edits whatever the mode; in batch mode readBatchOptions
  // has already filled o.batch.edits the same way.
  for (const EditOption& e : kEditOptions) o.edits[e.box - 1] = cl.value(e.name);
  o.boards = cl.value("boards");
  o.flightView = cl.isSet("flight-view");
  o.editPlan = cl.isSet("edit-plan");
  return std::nullopt;
}

std::optional<std::string> windowOptionsProblem(const NavsimOptions& o) {
  // A replay in the window flies in a folder of its own, so outputs asked for there would have no
  // use.
  if (o.session.replay && o.outputs.any())
    return "a replay in the window writes nothing; --batch --replay writes the files of a session";
  // --edit-plan refuses any option that flies, records or writes.
  if (o.editPlan && (o.session.replay || o.session.journal || o.outputs.any() || o.flightView ||
                     !o.session.snapshots.empty()))
    return "--edit-plan opens the plan editor alone: it flies, records and writes nothing else";
  return std::nullopt;
}

}  // namespace navsim
