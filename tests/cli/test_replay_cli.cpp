// navsim --batch --replay J: a recorded session's outputs written again byte
// for byte, the GPX track's times of day included; the journals of another
// release or format refused in one line, those of another build or of the
// first format flown.

#include <gtest/gtest.h>

#include <filesystem>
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
  const std::string press = "press conversion\nedit 1 \"0\"\n";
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

}  // namespace
}  // namespace nav::cli
