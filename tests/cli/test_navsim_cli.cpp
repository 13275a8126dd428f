// navsim's command line, run as a user runs it: one table of command lines
// with the exit status and the first line the program prints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programrun.h"

namespace nav::cli {
namespace {

// Written as Table1.txt into every case's folder. One case also passes it to --boards, as a file
// that exists but is not a library.
const char* const kTable1 = "12,5\t3,75\t500\t150\t60\t0\t20\t3\t0\t0\r\n";
// The first line expected from every case that would open the window. Those cases count on the run
// seeing neither DISPLAY nor WAYLAND_DISPLAY.
const std::string kNoDisplay =
    "navsim: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); --batch runs without one";

// One command line of the table, with the status it must end with and the first line it must
// print. Cases that expect a usage error set usage, and cases that need an environment variable
// set env.
struct Case {
  std::vector<std::string> args;
  int status;
  std::string line;  // the first line: of standard output for status 0, else of standard error; '*' ends a prefix
  bool usage = false;  // the usage follows on standard error
  // Changes to the environment for this case's run only, such as NAVSIM_BOARDS. Empty for most
  // cases.
  EnvChanges env = {};
};

// Compares exactly, unless the expected text ends in '*'. Then only the part before the '*' must
// open the line. For example, "navsim *" accepts any line beginning "navsim ". A line shorter than
// that prefix fails, and an empty expected text needs an empty line.
void expectLine(const std::string& line, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*')
    EXPECT_EQ(line.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
  else
    EXPECT_EQ(line, expected);
}

TEST(NavsimCommandLine, EachCommandLineGivesItsStatusAndFirstLine) {
  // lib is the board library that logs its calls to boards.log. partial is one the loader refuses,
  // with the message its case expects for a missing OutputAnalogChannel.
  const std::string lib = NAV_BOARDLOG, partial = NAV_BOARDLOG_PARTIAL;
  const std::vector<Case> cases = {
      // Help and version, whatever else is given with them.
      {{"--help"}, 0, "usage: navsim [--altitude T] [--north T] [--east T] [--speed T] [--heading T] [--vspeed T]"},
      {{"-h"}, 0, "usage: navsim [--altitude T] [--north T] [--east T] [--speed T] [--heading T] [--vspeed T]"},
      {{"--batch", "--help", "--press", "fly"}, 0, "usage: navsim [--altitude T] [--north T] [--east T] [--speed T] [--heading T] [--vspeed T]"},
      {{"--version"}, 0, "navsim *"},
      {{"--version", "--bogus"}, 2, "navsim: unknown option '--bogus'", true},
      // The window needs a display; the libraries are bound before it opens.
      {{}, 2, kNoDisplay},
      {{"--boards", lib}, 2, kNoDisplay},
      // The initial conditions fill the window's boxes too.
      {{"--altitude", "120", "--fuel", "60"}, 2, kNoDisplay},
      {{"--boards", "./missing.so"}, 2, "navsim: cannot load the board library './missing.so': *"},
      {{"--fast"}, 2, "navsim: --fast needs --batch", true},
      {{"--press", "start"}, 2, "navsim: --press needs --batch", true},
      {{"Button5"}, 2, "navsim: unexpected argument 'Button5'", true},
      // Usage errors in batch mode: nothing is pressed.
      {{"--batch"}, 2, "navsim: no --press given", true},
      {{"--batch", "--fast"}, 2, "navsim: no --press given", true},
      {{"--batch", "--press"}, 2, "navsim: --press given no button", true},
      {{"--batch", "--press", "--fast"}, 2, "navsim: --press given no button", true},
      {{"--batch", "--press", "conversion", "--press", "fly"}, 2, "navsim: unknown button 'fly'", true},
      {{"--batch", "--press", "conversion", "--bogus"}, 2, "navsim: unknown option '--bogus'", true},
      {{"--batch", "--press", "conversion", "--bogus=1"}, 2, "navsim: unknown option '--bogus'", true},
      {{"--batch", "--press", "conversion", "-q"}, 2, "navsim: unknown option '-q'", true},
      {{"--batch", "--press", "conversion", "--altitude"}, 2, "navsim: --altitude needs a value", true},
      {{"--batch", "--altitude", "--press", "conversion"}, 2, "navsim: --altitude needs a value", true},
      {{"--batch", "--altitude", "1", "--altitude", "2", "--press", "conversion"}, 2,
       "navsim: --altitude given twice", true},
      {{"--batch", "--fast", "--fast", "--press", "conversion"}, 2, "navsim: --fast given twice", true},
      {{"--batch", "--batch", "--press", "conversion"}, 2, "navsim: --batch given twice", true},
      {{"--batch", "--fast=yes", "--press", "conversion"}, 2, "navsim: --fast takes no value", true},
      {{"--batch", "--cursor", "missing.txt", "--press", "conversion"}, 2,
       "navsim: cannot read the cursor file 'missing.txt'", true},
      {{"--batch", "--cursor", "folder", "--press", "conversion"}, 2, "navsim: cannot read the cursor file 'folder'",
       true},
      {{"--batch", "--cursor", "bad-cursor.txt", "--press", "conversion"}, 2,
       "navsim: cursor file 'bad-cursor.txt', line 2: expected 'T X Y'", true},
      {{"--batch", "--snapshot", "a.png", "--snapshot", "b.png", "--press", "conversion"}, 2,
       "navsim: --snapshot given twice", true},
      {{"--batch", "--snapshot", "picture.bmp", "--press", "conversion"}, 2,
       "navsim: the snapshot must be a .png file: 'picture.bmp'", true},
      {{"--batch", "Button5", "--press", "conversion"}, 2, "navsim: unexpected argument 'Button5'", true},
      {{"--batch", "--press", "conversion", "--", "--fast"}, 2, "navsim: unexpected argument '--fast'", true},
      // Flight data options: checked in both modes before anything is pressed or opened.
      {{"--batch", "--press", "conversion", "--telemetry"}, 2, "navsim: --telemetry needs a value", true},
      {{"--batch", "--press", "conversion", "--telemetry="}, 2, "navsim: missing value after --telemetry", true},
      {{"--batch", "--press", "conversion", "--telemetry", "a.csv", "--telemetry", "b.csv"}, 2,
       "navsim: --telemetry given twice", true},
      {{"--batch", "--press", "conversion", "--track", "t.kml", "--track", "u.KML"}, 2,
       "navsim: --track .kml given twice", true},
      {{"--batch", "--press", "conversion", "--track", "t.txt"}, 2,
       "navsim: the track must be a .kml or .gpx file: 't.txt'", true},
      {{"--batch", "--press", "conversion", "--plot", "p.jpg"}, 2,
       "navsim: the plot must be a .png or .svg file: 'p.jpg'", true},
      {{"--batch", "--press", "conversion", "--nmea", "localhost"}, 2,
       "navsim: --nmea takes HOST:PORT, not 'localhost'", true},
      {{"--plot", "p.jpg"}, 2, "navsim: the plot must be a .png or .svg file: 'p.jpg'", true},
      {{"--telemetry", "t.csv", "--track", "t.kml", "--track", "t.gpx", "--plot", "p.svg", "--nmea", "127.0.0.1:9"},
       2, kNoDisplay},
      // Board libraries that cannot be used: one line, nothing pressed.
      {{"--batch", "--press", "conversion", "--boards", "./missing.so"}, 2,
       "navsim: cannot load the board library './missing.so': *"},
      {{"--batch", "--press", "conversion", "--boards", "Table1.txt"}, 2,
       "navsim: cannot load the board library 'Table1.txt': *"},
      {{"--batch", "--press", "conversion", "--boards", partial}, 2,
       "navsim: the board library '" + partial + "' does not export OutputAnalogChannel"},
      {{"--batch", "--press", "conversion"}, 2, "navsim: cannot load the board library './missing.so': *", false,
       {{"NAVSIM_BOARDS", "./missing.so"}}},
      // Command lines that run: the memos close the output.
      {{"--batch", "--press", "conversion"}, 0, "Memo1: Memo1"},
      {{"--batch", "--press=conversion", "--altitude=-5", "--north", "-3"}, 0, "Memo1: Memo1"},
      {{"--press", "conversion", "--batch", "--boards", lib}, 0, "Memo1: Memo1"},
      {{"--batch", "--press", "conversion", "--boards", lib}, 0, "Memo1: Memo1", false,
       {{"NAVSIM_BOARDS", "./missing.so"}}},  // the option wins
      {{"--batch", "--press", "conversion", "--boards", ""}, 0, "Memo1: Memo1", false,
       {{"NAVSIM_BOARDS", "./missing.so"}}},  // an empty one leaves the boards out
      {{"--batch", "--press", "conversion", "--telemetry", "t.csv", "--track", "t.gpx"}, 0, "Memo1: Memo1"},
      {{"--batch", "--press", "start", "--press", "conversion"}, 1,
       "error: 'Edit2' n'est pas une valeur en virgule flottante correcte"},
  };
  // Every case runs in a fresh folder with the same three fixtures. This keeps one case's files
  // from reaching another, and lets cheminspatial.txt's presence tell whether conversion ran.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Folder folder;
    folder.write("Table1.txt", kTable1);
    folder.write("bad-cursor.txt", "0 1 2\n0.5 x 3\n");
    // A directory named like a file, so the cursor case that names it must fail as a missing file
    // does.
    std::filesystem::create_directory(folder.path() / "folder");
    // c.env is applied to this run alone, so the NAVSIM_BOARDS cases leave the others untouched.
    const Ran ran = runProgram(NAVSIM_PROGRAM, c.args, folder.path(), c.env);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    // A nonzero status reads the first line of standard error and status 0 that of standard
    // output. The status-1 case at the end of the table therefore checks its error text.
    expectLine(ran.firstLine(c.status != 0), c.line);
    // Status 2 is a usage or setup error, caught before any output or pressing.
    if (c.status == 2) {
      EXPECT_EQ(ran.out, "");
      // Nothing was pressed: the conversion would have written the plan.
      EXPECT_FALSE(folder.has("cheminspatial.txt"));
      // Everything after the first line. When err has no newline, npos + 1 wraps to 0 and second
      // is the whole text, so a one-line message without its line end fails the empty check below.
      const std::string second = ran.err.substr(ran.err.find('\n') + 1);
      // The usage must begin right on the second line of standard error.
      if (c.usage) {
        EXPECT_EQ(second.rfind("usage: navsim", 0), 0u) << ran.err;
      } else {
        // Otherwise the message must be the only line.
        EXPECT_EQ(second, "") << ran.err;
      }
    }
    // A batch that ran pressed its buttons.
    if (c.line.rfind("Memo1:", 0) == 0) {
      // Every case whose first line is a memo presses conversion, so the plan must now exist.
      EXPECT_TRUE(folder.has("cheminspatial.txt"));
    }
  }
}

// The help gives one line per option, each naming it, and the buttons.
TEST(NavsimCommandLine, HelpListsEveryOptionOnItsOwnLineAndTheButtons) {
  Folder folder;
  const Ran ran = runProgram(NAVSIM_PROGRAM, {"--help"}, folder.path());
  ASSERT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "");
  // Each option must open a line indented by two spaces and be followed by two spaces. This rules
  // out a match inside a longer spelling such as "--track FILE.kml".
  for (const char* option : {"--batch", "--press BUTTON", "--fast", "--altitude T", "--north T", "--east T",
                             "--speed T", "--heading T", "--vspeed T", "--oxidiser T", "--fuel T", "--cursor FILE",
                             "--snapshot FILE.png", "--boards LIBRARY", "--telemetry FILE.csv", "--track FILE",
                             "--plot FILE.png|FILE.svg", "--nmea HOST:PORT", "-h, --help", "--version"})
    EXPECT_NE(ran.out.find("\n  " + std::string(option) + "  "), std::string::npos) << option;
  // Buttons are followed by one space instead of two.
  for (const char* button : {"start", "old", "manual", "plan", "conversion"})
    EXPECT_NE(ran.out.find("\n  " + std::string(button) + " "), std::string::npos) << button;
  // This quoted text must appear verbatim somewhere in the help.
  EXPECT_NE(ran.out.find("\"vieille regulation : definitely out of use\""), std::string::npos);
}

// After the buttons, the help names every mode by the options that start it,
// the keys of the windows, where the window's journals go and every exit
// status, each where a reader looks for it.
TEST(NavsimCommandLine, HelpNamesEveryModeTheKeysTheJournalsAndTheExitStatuses) {
  Folder folder;
  const Ran ran = runProgram(NAVSIM_PROGRAM, {"--help"}, folder.path());
  ASSERT_EQ(ran.status, 0);
  // Returns the text from a line holding only the title up to the next blank line, or to the end
  // if none follows. For example, "\nkeys:\n  F2 ...\n\nexit status:" yields "\nkeys:\n  F2 ...".
  // A missing title gives an empty string, which fails the check below.
  const auto section = [&](const std::string& title) {
    const size_t from = ran.out.find("\n" + title + "\n");
    if (from == std::string::npos) return std::string();
    const size_t to = ran.out.find("\n\n", from + 1);
    return ran.out.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  // For each section, the texts it must hold. A leading "\n  " requires the text to start an
  // indented line of that section, not merely appear in it.
  const struct {
    const char* section;
    std::vector<const char*> texts;
  } expected[] = {
      {"modes:",
       {"\n  navsim [OPTIONS] ", "\n  navsim --batch [OPTIONS] --press B ", "\n  navsim --replay JOURNAL ",
        "\n  navsim --batch --replay JOURNAL ", "--view-snapshot FILE --at T [--span A B]", "--flight-view",
        "\n  navsim --edit-plan ", "\n  navsim --batch --convert-plan IN OUT ", "\n  navsim --campaign FILE --out DIR ",
        "--engine local|ssh|slurm", "--jobs N", "--sshloginfile FILE", "--slurm-chunk N",
        "\n  navsim --campaign-case FILE --case N --out DIR"}},
      {"keys:",
       {"F2 ", "F3 ", "F4 or Pause ", "F5..F9 ", "F10 ", "F11 ", "Escape ", "space ", "+ and - ", "Left and Right ",
        "Home and End", "Ctrl+O ", "Ctrl+S ", "Ctrl+Z ", "Ctrl+Y ", "Insert", "Delete", "Alt+Up and Alt+Down"}},
      {"exit status:",
       {"\n  0 ", "\n  1 ", "\n  2 ", "\n  128+N ", "129 SIGHUP", "130 SIGINT", "143 SIGTERM"}},
  };
  for (const auto& e : expected) {
    const std::string text = section(e.section);
    EXPECT_FALSE(text.empty()) << e.section << "\n" << ran.out;
    for (const char* t : e.texts) EXPECT_NE(text.find(t), std::string::npos) << e.section << " " << t << "\n" << text;
  }
  // "journals: " starts a line with text after the title, so section() cannot find it. Its texts
  // are searched from there to the end of the help instead.
  const size_t journals = ran.out.find("\njournals: ");
  ASSERT_NE(journals, std::string::npos);
  for (const char* t : {"$XDG_DATA_HOME/navsim/journals/", "~/.local/share/navsim/journals/", "newest 50",
                        "200 MB", "--journal FILE", "--no-journal"})
    EXPECT_NE(ran.out.find(t, journals), std::string::npos) << t;
}

// The build's version comes from NAV_PROJECT_VERSION, so the test follows any version change
// without edits.
TEST(NavsimCommandLine, VersionIsTheNameAndTheBuildsVersion) {
  Folder folder;
  const Ran ran = runProgram(NAVSIM_PROGRAM, {"--version"}, folder.path());
  ASSERT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out.rfind(std::string("navsim ") + NAV_PROJECT_VERSION, 0), 0u) << ran.out;
  // One newline in all: the version is a single line with nothing after it.
  EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
}

// The start run reads Edit2, Edit3, Edit1, Edit6, Edit7, Edit8, Edit4, Edit5
// in that order and stops at the first text that is not a number: giving the
// options one after the other moves the error to the next box, which shows
// which box each option fills.
TEST(NavsimCommandLine, EachInitialConditionOptionFillsItsEditBox) {
  // option is the one added before this run, and nextBox the box whose text must then fail.
  struct Step {
    const char* option;
    const char* nextBox;
  };
  // The first step adds nothing, so the first box read, Edit2, fails. Each later step keeps the
  // earlier options. For example, after "--north 0" Edit2 is filled and Edit3 fails, which shows
  // that --north fills Edit2. --heading is not in the chain.
  const Step steps[] = {{nullptr, "Edit2"},      {"--north", "Edit3"},    {"--east", "Edit1"},
                        {"--altitude", "Edit6"}, {"--vspeed", "Edit7"},   {"--oxidiser", "Edit8"},
                        {"--fuel", "Edit4"},     {"--speed", "Edit5"}};
  // args grows across the steps, one option with the value "0" per step.
  std::vector<std::string> args = {"--batch", "--press", "start"};
  for (const Step& s : steps) {
    if (s.option) {
      args.push_back(s.option);
      args.push_back("0");
    }
    Folder folder;
    const Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path());
    // Every step stops on a bad box, which ends the run with status 1 and this exact single line
    // on standard error.
    EXPECT_EQ(ran.status, 1) << s.nextBox;
    EXPECT_EQ(ran.err, std::string("error: '") + s.nextBox + "' n'est pas une valeur en virgule flottante correcte\n");
  }
}

// The boards library named by the option or the environment gets the start
// run's calls; the run's output is the same as without it.
TEST(NavsimCommandLine, BoardsLibraryFromTheOptionOrTheEnvironment) {
  // A fast batch start run with every initial condition given, so it runs through instead of
  // stopping on an empty box.
  const std::vector<std::string> flight = {"--batch",  "--fast",     "--altitude", "0",   "--north",    "0",
                                           "--east",   "0",          "--speed",    "0",   "--heading",  "0",
                                           "--vspeed", "0",          "--oxidiser", "10000", "--fuel",   "2000",
                                           "--cursor", "cursor.txt", "--press",    "start"};
  // The output of the same run without any board library, the reference for both runs below.
  std::string without;
  {
    Folder folder;
    // One cursor line in the 'T X Y' form.
    folder.write("cursor.txt", "0.6 260 110\n");
    const Ran ran = runProgram(NAVSIM_PROGRAM, flight, folder.path());
    ASSERT_EQ(ran.status, 0) << ran.err;
    without = ran.out;
  }
  // The opening of boards.log. The trailing '*' marks a last value that is left unchecked: the
  // comparison below drops it and matches only what comes before.
  const std::string calls =
      "SetCurrentDevice 1\nOpenDevice 1\nOutputAnalogChannel 4 0\n"
      "SetCurrentDevice 0\nOpenDevice 0\nOutputAnalogChannel 1 *";
  // The library is named once by the option and once by NAVSIM_BOARDS, and each way must give the
  // same log.
  for (bool byOption : {true, false}) {
    SCOPED_TRACE(byOption ? "--boards" : "NAVSIM_BOARDS");
    Folder folder;
    folder.write("cursor.txt", "0.6 260 110\n");
    std::vector<std::string> args = flight;
    EnvChanges env;
    if (byOption) {
      args.push_back("--boards");
      args.push_back(NAV_BOARDLOG);
    } else {
      env["NAVSIM_BOARDS"] = NAV_BOARDLOG;
    }
    const Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path(), env);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // Loading the library must leave standard output exactly as it was without it.
    EXPECT_EQ(ran.out, without);
    const std::string log = folder.read("boards.log");
    EXPECT_EQ(log.substr(0, calls.size() - 1), calls.substr(0, calls.size() - 1));
    // The log must hold 2 * 3 + 2 * 4 = 14 newline-ended lines, the count the trailing comment
    // ties to four cycles.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * 3 + 2 * 4) << log;  // four cycles
  }
}

}  // namespace
}  // namespace nav::cli
