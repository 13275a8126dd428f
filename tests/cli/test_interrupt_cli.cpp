// navsim in batch mode interrupted by a signal, as from a terminal or a
// logout: the run ends after its cycle, every output is whole, the journal
// ends the run and replays to the same files; a second signal ends it at once.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "toolcheck.h"
#include "programrun.h"

namespace nav::cli {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOutputs = {"--telemetry", "t.csv", "--track", "t.kml",
                                           "--track",     "t.gpx", "--plot",  "p.png"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

size_t lineCount(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  size_t n = 0;
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

// The cycle of the telemetry's last row.
long lastTelemetryCycle(const std::string& csv) {
  const std::vector<std::string> rows = lines(csv);
  if (rows.size() < 2) return -1;
  const auto cells = [](const std::string& row) {
    std::vector<std::string> c;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, ',');) c.push_back(cell);
    return c;
  };
  const std::vector<std::string> header = cells(rows.front()), last = cells(rows.back());
  for (size_t i = 0; i < header.size() && i < last.size(); ++i)
    if (header[i].rfind("cycle", 0) == 0) return std::atol(last[i].c_str());
  return -1;
}

// Whether xmllint finds the file well-formed; without xmllint (said so),
// whether it ends with its closing root element.
bool wellFormed(const fs::path& file, const std::string& root) {
  if (navHaveProgram("xmllint"))
    return std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()) == 0;
  NAV_TOOL_MISSING("xmllint is not installed: " << file.filename().string() << " is only checked for its closing element");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str().find("</" + root + ">") != std::string::npos;
}

// Waits for `cycles` console lines of the run, then for the next one (a
// cycle has just begun its wait), and sends the signal, twice if asked.
void signalDuringRun(int pid, const fs::path& out, int sig, size_t cycles, bool twice) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (lineCount(out) < cycles && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const size_t seen = lineCount(out);
  while (lineCount(out) == seen && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::kill(pid, sig);
  if (twice) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, sig);
  }
}

TEST(NavsimInterrupted, ASignalEndsThePacedRunAndCompletesEveryOutput) {
  struct Case {
    const char* name;
    int sig;
    bool twice;  // a second signal of the same kind
  };
  const Case cases[] = {
      {"SIGINT", SIGINT, false},
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGINT twice", SIGINT, true},
      {"SIGTERM twice", SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", folder.path() / "Table1.txt");
    std::vector<std::string> args = {"--batch",    "--press",  "conversion", "--press", "plan",     "--press",
                                     "start",      "--press",  "manual",     "--altitude", "0",     "--north",
                                     "0",          "--east",   "0",          "--speed", "0",        "--heading",
                                     "0",          "--vspeed", "0",          "--oxidiser", "3000",  "--fuel",
                                     "60",         "--journal", "j.navjournal"};
    args.insert(args.end(), kOutputs.begin(), kOutputs.end());
    const Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path(), {}, [&](int pid, const fs::path& out) {
      signalDuringRun(pid, out, c.sig, 5, c.twice);
    });
    if (c.twice) {
      // Ended at once, by the signal itself.
      EXPECT_EQ(ran.signal, c.sig) << ran.err;
      EXPECT_EQ(ran.status, -1);
      continue;
    }
    EXPECT_EQ(ran.status, 128 + c.sig) << ran.err;
    EXPECT_EQ(ran.signal, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("Memo17: "), std::string::npos);

    // The journal ends the run where it stopped, and nothing was pressed after it.
    const std::vector<std::string> journal = lines(folder.read("j.navjournal"));
    ASSERT_FALSE(journal.empty());
    const std::string& end = journal.back();
    ASSERT_EQ(end.rfind("end interrupted ", 0), 0u) << end;
    const long cycles = std::atol(end.c_str() + 16);
    EXPECT_GE(cycles, 5);
    EXPECT_EQ(folder.read("j.navjournal").find("press manual"), std::string::npos);

    // Every output whole: the telemetry up to that cycle, the tracks, the
    // plot, the log's last record.
    EXPECT_EQ(lastTelemetryCycle(folder.read("t.csv")), cycles);
    EXPECT_TRUE(wellFormed(folder.path() / "t.kml", "kml"));
    EXPECT_TRUE(wellFormed(folder.path() / "t.gpx", "gpx"));
    EXPECT_EQ(folder.read("p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::string log = folder.read("trajectoire.txt");
    EXPECT_TRUE(log.empty() || log.ends_with("\r\n")) << log.substr(log.size() > 80 ? log.size() - 80 : 0);

    // The journal flies again to the same files.
    Folder again;
    std::vector<std::string> replay = {"--batch", "--replay", (folder.path() / "j.navjournal").string()};
    replay.insert(replay.end(), kOutputs.begin(), kOutputs.end());
    const Ran replayed = runProgram(NAVSIM_PROGRAM, replay, again.path());
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    // The GPX track's times of day too: the journal holds the runs' clocks.
    for (const char* file : {"t.csv", "t.kml", "t.gpx", "p.png", "trajectoire.txt", "carte.txt", "cheminspatial.txt"})
      EXPECT_TRUE(again.read(file) == folder.read(file)) << file;
  }
}

// A batch replay takes the signals as a batch session does: the replayed run
// ends after its cycle, the outputs are completed, the status is 128 + the
// signal.
TEST(NavsimInterrupted, ASignalEndsABatchReplayToo) {
  Folder folder;
  fs::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", folder.path() / "Table1.txt");
  // A whole three-hour run, recorded in simulated time.
  const Ran recorded = runProgram(
      NAVSIM_PROGRAM,
      {"--batch", "--fast", "--press", "conversion", "--press", "plan", "--press", "start", "--altitude", "0",
       "--north", "0", "--east", "0", "--speed", "0", "--heading", "0", "--vspeed", "0", "--oxidiser", "3000",
       "--fuel", "60", "--journal", "j.navjournal"},
      folder.path());
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  Folder again;
  std::vector<std::string> replay = {"--batch", "--replay", (folder.path() / "j.navjournal").string()};
  replay.insert(replay.end(), kOutputs.begin(), kOutputs.end());
  const Ran ran = runProgram(NAVSIM_PROGRAM, replay, again.path(), {}, [&](int pid, const fs::path& out) {
    signalDuringRun(pid, out, SIGTERM, 1, false);
  });
  EXPECT_EQ(ran.status, 128 + SIGTERM) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_NE(ran.out.find("Memo17: "), std::string::npos);
  // Ended before the recorded end (54000 cycles), every output whole.
  const long last = lastTelemetryCycle(again.read("t.csv"));
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 54000);
  EXPECT_TRUE(wellFormed(again.path() / "t.kml", "kml"));
  EXPECT_TRUE(wellFormed(again.path() / "t.gpx", "gpx"));
  EXPECT_EQ(again.read("p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace nav::cli
