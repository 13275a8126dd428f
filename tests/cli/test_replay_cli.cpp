// navsim --batch --replay J: a recorded session's outputs written again byte
// for byte, the GPX track's times of day included; the journals of another
// release or format refused in one line, those of another build or of the
// first format flown; inputs that the runs would overwrite and times outside
// the session refused; a signal during the window's layout.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "programrun.h"

namespace nav::cli {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOutputs = {"--telemetry", "t.csv", "--track", "t.gpx",
                                           "--track",     "t.kml", "--plot",  "p.png"};
const char* const kFiles[] = {"t.csv", "t.gpx", "t.kml", "p.png", "trajectoire.txt", "carte.txt", "cheminspatial.txt"};

// The sample plan from the ground, then the old regulation's run, each ended
// by the stop square at 8 s; with the flight data outputs or without.
Ran flySession(const Folder& folder, bool flightData = true) {
  fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", folder.path() / "Table1.txt");
  folder.write("cursor.txt", "3 615 115\n4 0 0\n8 270 110\n");
  std::vector<std::string> args = {"--batch", "--fast",    "--altitude", "0",         "--north",   "0",
                                   "--east",  "0",         "--speed",    "0",         "--heading", "0",
                                   "--vspeed", "0",        "--oxidiser", "3000",      "--fuel",    "60",
                                   "--cursor", "cursor.txt", "--journal", "j.nj",     "--press",   "conversion",
                                   "--press", "plan",      "--press",    "start",     "--press",   "old"};
  if (flightData) args.insert(args.end(), kOutputs.begin(), kOutputs.end());
  return runProgram(NAVSIM_PROGRAM, args, folder.path());
}

Ran replay(const Folder& folder, const fs::path& journal) {
  std::vector<std::string> args = {"--batch", "--replay", journal.string()};
  args.insert(args.end(), kOutputs.begin(), kOutputs.end());
  return runProgram(NAVSIM_PROGRAM, args, folder.path());
}

// The runs' wall-clock starts come from the journal: the tracks' times of
// day are the session's, not the replay's.
TEST(NavsimReplay, ASessionsOutputsComeBackByteForByteWithTheirTimesOfDay) {
  Folder session;
  const Ran flown = flySession(session);
  ASSERT_EQ(flown.status, 0) << flown.err;
  const std::string journal = session.read("j.nj");
  const size_t clock = journal.find("\nclock ");
  ASSERT_NE(clock, std::string::npos) << journal.substr(0, 400);
  EXPECT_NE(journal.find("\nclock ", clock + 1), std::string::npos) << "one clock per run";
  EXPECT_NE(session.read("t.gpx").find("<time>"), std::string::npos);

  Folder again;
  const Ran replayed = replay(again, session.path() / "j.nj");
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.err, "");
  for (const char* file : kFiles) EXPECT_TRUE(again.read(file) == session.read(file)) << file;

  // Another recorded clock, other times of day, and nothing else changes.
  const size_t end = journal.find('\n', clock + 1);
  Folder moved;
  moved.write("j.nj", journal.substr(0, clock) + "\nclock 1000000000000" + journal.substr(end));
  const Ran movedRun = replay(moved, moved.path() / "j.nj");
  ASSERT_EQ(movedRun.status, 0) << movedRun.err;
  const std::string gpx = moved.read("t.gpx");
  EXPECT_NE(gpx.find("<time>2001-09-09T01:46:40.000Z</time>"), std::string::npos) << gpx.substr(0, 600);
  EXPECT_NE(gpx.find("<time>2001-09-09T01:46:40.200Z</time>"), std::string::npos);
  EXPECT_TRUE(moved.read("t.csv") == session.read("t.csv"));
}

// A session flown without flight data gets it from its journal: the
// telemetry, the KML track and the plot of the same session flown with them,
// and the GPX track at the session's own times of day.
TEST(NavsimReplay, ASessionFlownWithoutFlightDataGetsItFromItsJournal) {
  Folder with, without;
  const Ran a = flySession(with);
  ASSERT_EQ(a.status, 0) << a.err;
  const Ran b = flySession(without, false);
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  for (const char* file : {"t.csv", "t.gpx", "t.kml", "p.png"}) EXPECT_FALSE(without.has(file)) << file;

  Folder again;
  const Ran replayed = replay(again, without.path() / "j.nj");
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, b.out);
  for (const char* file : kFiles) {
    if (std::string(file) == "t.gpx") continue;
    EXPECT_TRUE(again.read(file) == with.read(file)) << file;
  }
  // The GPX holds the times of day of the session flown without it: the same
  // file as the other session's once its clock is put in.
  const std::string journalA = with.read("j.nj"), journalB = without.read("j.nj");
  const auto clocks = [](const std::string& j) {
    std::vector<std::string> lines;
    for (size_t at = j.find("\nclock "); at != std::string::npos; at = j.find("\nclock ", at + 1))
      lines.push_back(j.substr(at, j.find('\n', at + 1) - at));
    return lines;
  };
  const std::vector<std::string> clocksA = clocks(journalA), clocksB = clocks(journalB);
  ASSERT_EQ(clocksA.size(), 2u);
  ASSERT_EQ(clocksB.size(), 2u);
  std::string withClocksOfA = journalB;
  for (size_t i = 0; i < 2; ++i) {
    const size_t at = withClocksOfA.find(clocksB[i]);
    withClocksOfA.replace(at, clocksB[i].size(), clocksA[i]);
  }
  Folder clocked;
  clocked.write("j.nj", withClocksOfA);
  const Ran clockedRun = replay(clocked, clocked.path() / "j.nj");
  ASSERT_EQ(clockedRun.status, 0) << clockedRun.err;
  EXPECT_TRUE(clocked.read("t.gpx") == with.read("t.gpx"));
}

// Only this release's journals replay, in the window as in batch mode; the
// refusal is one line naming the file, before anything is written.
TEST(NavsimReplay, AnotherReleaseOrFormatIsRefusedAnotherBuildFlies) {
  const std::string release = NAV_PROJECT_VERSION;
  std::string press = "press conversion\n";
  for (int i = 1; i <= 8; ++i) press += "edit " + std::to_string(i) + " \"0\"\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> mode;  // before --replay
    int status;
    std::string err;  // the whole of standard error
  };
  const std::string older = "navsim-journal 2\nprogram navsim-0.0.1+fcb7194\nseparator .\n" + press;
  const std::string refusedOlder = "navsim: journal 'j.nj': was written by navsim-0.0.1+fcb7194, release 0.0.1; "
                                   "this program, release " + release + ", replays only the journals of its release\n";
  const std::vector<Case> cases = {
      {"another release", older, {"--batch"}, 2, refusedOlder},
      {"another release in the window", older, {}, 2, refusedOlder},
      {"no program named", "navsim-journal 2\nseparator .\n" + press, {"--batch"}, 2,
       "navsim: journal 'j.nj': names no program; this program, release " + release +
           ", replays only the journals of its release\n"},
      {"a later format", "navsim-journal 3\nprogram navsim-" + release + "\n", {"--batch"}, 2,
       "navsim: journal 'j.nj': a journal of format 3; this program reads formats 1 to 2\n"},
      {"another build", "navsim-journal 2\nprogram navsim-" + release + "+0000000-elsewhere\nseparator .\n" + press,
       {"--batch"}, 0, ""},
      {"format 1", "navsim-journal 1\nprogram navsim-" + release + "+fcb7194-dirty\nseparator .\n" + press,
       {"--batch"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.write("j.nj", c.text);
    std::vector<std::string> args = c.mode;
    args.insert(args.end(), {"--replay", "j.nj"});
    const Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path());
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.err, c.err);
    if (c.status == 0) {
      EXPECT_NE(ran.out.find("Memo1: "), std::string::npos);
    } else {
      EXPECT_EQ(ran.out, "");
    }
  }
}

// A session's inputs are never among the files its runs write: a journal
// replayed, or a cursor file, named as one of them is refused before any
// flight, naming both roles, and left as it was.
TEST(NavsimReplay, AnInputNamedAsAFileTheRunsWriteIsRefused) {
  Folder session;
  ASSERT_EQ(flySession(session, false).status, 0);
  const std::string journal = session.read("j.nj");
  struct Case {
    std::string file;
    std::string role;  // what the runs write there
    bool cursor;       // given as --cursor rather than replayed
  };
  const std::vector<Case> cases = {
      {"trajectoire.txt", "the trajectory log", false}, {"carte.txt", "the position file", false},
      {"mot1.txt", "an engine command file", false},    {"cheminspatial.txt", "the flight plan", false},
      {"trajectoire.txt", "the trajectory log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Folder f;
    const std::string content = c.cursor ? "3 615 115\n" : journal;
    f.write(c.file, content);
    const std::vector<std::string> args =
        c.cursor ? std::vector<std::string>{"--batch", "--cursor", c.file, "--press", "start"}
                 : std::vector<std::string>{"--batch", "--replay", c.file};
    const Ran r = runProgram(NAVSIM_PROGRAM, args, f.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.firstLine(true), "navsim: '" + c.file + "' is " + (c.cursor ? "the cursor file" : "the journal replayed") +
                                     " and " + c.role + ", which the runs write: it would be overwritten; give another file");
    EXPECT_EQ(f.read(c.file), content);
  }
}

// A time outside the session is refused before any file is written, for the
// panel's snapshot as for the view's, and for the view's span.
TEST(NavsimReplay, ATimeOutsideTheSessionIsRefused) {
  Folder session;
  ASSERT_EQ(flySession(session, false).status, 0);
  const std::string journal = (session.path() / "j.nj").string();
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"--snapshot", "s.png", "--at", "9999"}, "navsim: --at 9999 is outside the session, which lasts 16.4 s"},
      {{"--snapshot", "s.png", "--at", "1", "--at", "20"}, "navsim: --at 20 is outside the session, which lasts 16.4 s"},
      {{"--view-snapshot", "v.png", "--at", "30"}, "navsim: --at 30 is outside the session, which lasts 16.4 s"},
      {{"--view-snapshot", "v.png", "--at", "5", "--span", "2 40"},
       "navsim: --span 2 40 is outside the session, which lasts 16.4 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Folder f;
    std::vector<std::string> args = {"--batch", "--replay", journal};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran r = runProgram(NAVSIM_PROGRAM, args, f.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.firstLine(true), c.line);
    EXPECT_TRUE(fs::is_empty(f.path())) << "nothing written";
  }
  // The replay window refuses a snapshot time after the session's end the
  // same way, before it shows.
  Folder f;
  const Ran r = runProgram(NAVSIM_PROGRAM, {"--replay", journal, "--snapshot", "s.png", "--at", "1", "--at", "20"},
                           f.path(), {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("navsim: --at 20 is outside the session, which lasts 16.4 s\n"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(f.path())) << "nothing written";
}

// A signal while the replay window lays out a long session ends the program
// with 128 + n, and its folder in TMPDIR is gone.
TEST(NavsimReplay, ASignalWhileTheWindowLaysOutTheSessionRemovesItsFolder) {
  Folder session;
  fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", session.path() / "Table1.txt");
  // The sample flight for its whole time limit, three hours: a long layout.
  const Ran flown = runProgram(NAVSIM_PROGRAM,
                               {"--batch", "--fast", "--altitude", "0", "--north", "0", "--east", "0", "--speed", "0",
                                "--heading", "0", "--vspeed", "0", "--oxidiser", "3000", "--fuel", "60", "--journal",
                                "j.nj", "--press", "conversion", "--press", "plan", "--press", "start"},
                               session.path());
  ASSERT_EQ(flown.status, 0) << flown.err;
  Folder tmp;
  const auto scratch = [&tmp] {
    for (const auto& e : fs::directory_iterator(tmp.path()))
      if (e.path().filename().string().rfind("navsim-replay-", 0) == 0) return true;
    return false;
  };
  bool sawFolder = false;
  const Ran r = runProgram(NAVSIM_PROGRAM, {"--replay", (session.path() / "j.nj").string()}, session.path(),
                           {{"QT_QPA_PLATFORM", "offscreen"}, {"TMPDIR", tmp.path().string()}},
                           [&](int pid, const fs::path&) {
                             for (int i = 0; i < 1000 && !(sawFolder = scratch()); ++i)
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             ::kill(pid, SIGTERM);
                           });
  EXPECT_TRUE(sawFolder);
  EXPECT_EQ(r.status, 143) << "signal " << r.signal << ": " << r.err;
  EXPECT_FALSE(scratch());
}

}  // namespace
}  // namespace nav::cli
