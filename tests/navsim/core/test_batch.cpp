// Batch mode: the presses, what it prints, the cursor file, the clocks. The command
// line that fills its options is tested on the program itself (tests/cli).

#include "navsim/core/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/core/clocks.h"

namespace navsim {
namespace {

using testing::ScratchDir;
using testing::readFile;
using testing::writeFile;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> snapshots;  // paths handed to the PNG writer
};

// Runs batch mode in the current folder with the console and errors kept in memory.
Outcome batch(const BatchOptions& options, bool pngWorks = true) {
  Outcome o;
  char* outBuf = nullptr;
  char* errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  NullBoard board;
  o.status = runBatch(options, board, out, err, [&](const nav::Image& image, const std::string& path) {
    EXPECT_EQ(image.width, 1440);
    EXPECT_EQ(image.height, 900);
    o.snapshots.push_back(path);
    return pngWorks;
  });
  std::fclose(out);
  std::fclose(err);
  o.out.assign(outBuf, outLen);
  o.err.assign(errBuf, errLen);
  std::free(outBuf);
  std::free(errBuf);
  return o;
}

// The presses of the named buttons, in order.
std::vector<const Button*> presses(std::initializer_list<const char*> names) {
  std::vector<const Button*> v;
  for (const char* n : names) v.push_back(findButton(n));
  return v;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The 17 memo lines that close the output of a batch whose presses left every memo untouched.
std::string untouchedMemos() {
  std::string s;
  for (int n = 1; n <= 17; ++n) s += "Memo" + std::to_string(n) + ": Memo" + std::to_string(n) + "\n";
  return s;
}

const char* const kTable1 = "12,5\t3,75\t500\t150\t60\t0\t20\t3\t0\t0\r\n,5 1,2;3\r\n";

TEST(Batch, ConversionThenPlanWritesThePlanFileAndPrintsTheMemos) {
  ScratchDir dir;
  writeFile("Table1.txt", kTable1);
  Outcome o = batch({.presses = presses({"conversion", "plan"})});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(readFile("cheminspatial.txt"), "12.5\t3.75\t500\t150\t60\t0\t20\t3\t0\t0\r\n.5 1.2;3\r\n");
  // Nothing on the console from the file commands: only the memo lines.
  EXPECT_EQ(o.out, untouchedMemos());
  EXPECT_TRUE(o.snapshots.empty());
}

TEST(Batch, FailedPressPrintsTheErrorAndLaterPressesStillRun) {
  ScratchDir dir;
  writeFile("Table1.txt", kTable1);
  Outcome o = batch({.presses = presses({"start", "conversion"})});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "error: 'Edit2' n'est pas une valeur en virgule flottante correcte\n");
  EXPECT_TRUE(std::filesystem::exists("cheminspatial.txt"));
  EXPECT_EQ(o.out, untouchedMemos());
}

// The edit texts are passed on as typed, converted only by the run.
TEST(Batch, EditTextsReachTheRunAsGiven) {
  ScratchDir dir;
  BatchOptions options{.presses = presses({"start"})};
  options.edits[1] = "1e999x";
  Outcome o = batch(options);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "error: '1e999x' n'est pas une valeur en virgule flottante correcte\n");
}

// With the cursor on the stop zone from run time 0.6 s, the run reads it in
// cycle 3 and ends after cycle 4; each run has its own time, so a second
// press stops at the same cycle.
TEST(Batch, CursorFileDrivesTheRunAndRestartsWithEachRun) {
  ScratchDir dir;
  writeFile("cursor.txt", "# t x y\r\n0 10 10\r\n0.6 260 110\r\n");
  BatchOptions options{.fast = true, .snapshot = "after.png", .presses = presses({"start", "start"})};
  for (size_t k = 0; k < 8; ++k) options.edits[k] = k == 6 ? "10000" : k == 7 ? "2000" : "0";
  std::string error;
  ASSERT_TRUE(loadCursorFile("cursor.txt", options.cursor, error)) << error;
  Outcome o = batch(options);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> out = lines(o.out);
  ASSERT_EQ(out.size(), 8u + 17u);
  EXPECT_EQ(out[0], out[4]);  // the same cycles in the same order: the same trace
  EXPECT_EQ(out[3], out[7]);
  for (int n = 1; n <= 17; ++n) EXPECT_EQ(out[7 + n].rfind("Memo" + std::to_string(n) + ": ", 0), 0u) << out[7 + n];
  EXPECT_NE(out[8], "Memo1: Memo1");  // the run wrote the readouts
  ASSERT_EQ(o.snapshots.size(), 1u);
  EXPECT_EQ(o.snapshots[0], "after.png");
  EXPECT_TRUE(std::filesystem::exists("trajectoire.txt"));
}

// A campaign case that keeps only its summary: no console trace, no engine,
// position or log file, and the run otherwise the same to the bit (its
// readouts); the stop asked after a cycle ends the run there.
TEST(Batch, WithoutConsoleAndEngineFilesTheRunIsTheSame) {
  struct Flown {
    Outcome o;
    std::string log, position;
    bool engineFiles, positionFiles;
    std::vector<std::pair<RunEnd, double>> ends;
  };
  const auto fly = [](bool quiet) {
    ScratchDir dir;
    writeFile("Table1.txt", "0\t0\t300,0\t60,0\t47,0\t0\t150,0\t3\t0\t0\r\n3000\t3000\t300,0\t60,0\t40,0\t0\t400,0\t2\t0\t0\r\n");
    Flown f;
    BatchOptions options{.fast = true, .presses = presses({"conversion", "plan", "start"})};
    testing::typeSampleConditions(options, "60");
    options.console = options.engineFiles = options.positionFiles = !quiet;
    int cycles = 0;
    options.stopAfterCycle = [&] { return ++cycles >= 650; };
    options.runEnded = [&](RunEnd why, double at, std::string_view) { f.ends.emplace_back(why, at); };
    f.o = batch(options);
    f.log = readFile("trajectoire.txt");
    f.position = readFile("carte.txt");
    f.engineFiles = std::filesystem::exists("mot1.txt");
    f.positionFiles = std::filesystem::exists("carte.txt") || std::filesystem::exists("trajectoire.txt");
    return f;
  };
  const Flown loud = fly(false), quiet = fly(true);
  EXPECT_EQ(quiet.o.status, 0) << quiet.o.err;
  ASSERT_EQ(quiet.ends.size(), 1u);
  EXPECT_EQ(quiet.ends[0].first, RunEnd::WindowClosed);
  EXPECT_NEAR(quiet.ends[0].second, 130, 1e-9);
  EXPECT_EQ(loud.ends, quiet.ends);
  EXPECT_TRUE(loud.engineFiles);
  EXPECT_FALSE(quiet.engineFiles);
  EXPECT_EQ(lines(loud.o.out).size(), 650u + 17u);
  const std::string memos = loud.o.out.substr(loud.o.out.find("Memo1: "));
  EXPECT_EQ(quiet.o.out, memos);
  EXPECT_NE(memos, untouchedMemos());
  EXPECT_TRUE(loud.positionFiles);
  EXPECT_FALSE(quiet.positionFiles);
  EXPECT_EQ(std::count(loud.log.begin(), loud.log.end(), '\n'), 4);  // two position records
}

TEST(Batch, SnapshotThatCannotBeWrittenFails) {
  ScratchDir dir;
  Outcome o = batch({.snapshot = "x.png", .presses = presses({"plan"})}, /*pngWorks=*/false);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "error: cannot write the snapshot 'x.png'\n");
  EXPECT_EQ(o.out, untouchedMemos());
}

TEST(CursorTrack, LastLineReachedGivesThePosition) {
  CursorTrack track;
  std::string error;
  ASSERT_TRUE(track.parse("\n# comment\n0.4 10 20\r\n1.0\t-5 7\n  1.0 30 40  \n2.5 +1 2\n", error)) << error;
  struct Case {
    double t;
    nav::TPoint p;
  };
  const Case cases[] = {
      {0.0, {0, 0}},      {0.2, {0, 0}},     {0.4, {10, 20}},           {0.2 + 0.2, {10, 20}},
      {0.9999999999999999, {10, 20}},  // T <= t exactly: just short of 1.0 is not 1.0 yet
      {1.0, {30, 40}},    {2.4, {30, 40}},   {2.5, {1, 2}},             {10800, {1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(track.at(c.t), c.p) << "t = " << c.t;

  CursorTrack empty;
  ASSERT_TRUE(empty.parse("", error));
  EXPECT_EQ(empty.at(5), (nav::TPoint{0, 0}));
}

TEST(CursorTrack, MalformedLinesAreRefused) {
  for (const char* text : {"1 2", "1 2 3 4", "a 1 2", "1 2.5 3", "1 2 y", "nan 1 2", "1,5 1 2", "2 1 1\n1 1 1"}) {
    CursorTrack track;
    std::string error;
    EXPECT_FALSE(track.parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(track.at(10800), (nav::TPoint{0, 0})) << text;  // nothing of it kept
  }
}

TEST(CursorTrack, FilesThatCannotBeReadAreRefusedByName) {
  ScratchDir dir;
  writeFile("bad.txt", "0 1 2\n0.5 x 3\n");
  std::filesystem::create_directory("folder");
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"missing.txt", "cannot read the cursor file 'missing.txt'"},
      {"folder", "cannot read the cursor file 'folder'"},  // opens, and would read as empty
      {"bad.txt", "cursor file 'bad.txt', line 2: expected 'T X Y'"},
  };
  for (const auto& c : cases) {
    CursorTrack track;
    std::string error;
    EXPECT_FALSE(loadCursorFile(c.path, track, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

TEST(Clocks, SimulatedTickWrapsAroundWithTheDifferenceIntact) {
  SimTick clock(4294967000u);  // 296 ms short of 2^32, on a whole second
  const uint32_t t0 = clock.tick();
  EXPECT_EQ(t0 % 1000, 0u);
  for (int i = 0; i < 5; ++i) clock.idle(200);
  EXPECT_EQ(clock.tick(), 704u);
  EXPECT_EQ(static_cast<uint32_t>(clock.tick() - t0), 1000u);
}

TEST(Clocks, RealSleepNeverReturnsEarlyAndPastDueTimesReturn) {
  RealTick clock;
  const uint32_t due = clock.tick() + 15;
  RealTick::sleepUntilTick(due);
  EXPECT_GE(static_cast<int32_t>(clock.tick() - due), 0);
  clock.idle(3);
  // A due time already passed (including across the wrap) is not taken for
  // one 49 days ahead.
  RealTick::sleepUntilTick(clock.tick() - 5);
  RealTick::sleepUntilTick(clock.tick());
}

}  // namespace
}  // namespace navsim
