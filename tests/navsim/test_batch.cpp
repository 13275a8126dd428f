// Batch mode: the command line, what it prints, the cursor file, the clocks.

#include "navsim/core/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/clocks.h"

namespace navsim {
namespace {

using testing::TempDir;
using testing::readFile;
using testing::writeFile;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> snapshots;  // paths handed to the PNG writer
};

// Runs batch mode in the current folder with the console and errors kept in memory.
Outcome batch(const std::vector<std::string>& args, bool pngWorks = true) {
  Outcome o;
  char* outBuf = nullptr;
  char* errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  o.status = runBatch(args, out, err, [&](const nav::Image& image, const std::string& path) {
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

TEST(BatchUsage, BadCommandLinesExitTwoBeforeAnyPress) {
  TempDir dir;
  writeFile("Table1.txt", kTable1);
  writeFile("bad-cursor.txt", "0 1 2\n0.5 x 3\n");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--batch"},
      {"--fast"},
      {"--press"},
      {"--press", "conversion", "--press", "fly"},
      {"--press", "conversion", "--bogus"},
      {"--press", "conversion", "--altitude"},
      {"--altitude", "--press", "conversion"},
      {"--altitude", "1", "--altitude", "2", "--press", "conversion"},
      {"--fast", "--fast", "--press", "conversion"},
      {"--cursor", "missing.txt", "--press", "conversion"},
      {"--cursor", "bad-cursor.txt", "--press", "conversion"},
      {"--snapshot", "a.png", "--snapshot", "b.png", "--press", "conversion"},
      {"--snapshot", "picture.bmp", "--press", "conversion"},
      {"Button5", "--press", "conversion"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    Outcome o = batch(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("usage: navsim"), std::string::npos);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(o.snapshots.empty());
    // No press ran: the conversion would have written the plan file.
    EXPECT_FALSE(std::filesystem::exists("cheminspatial.txt"));
  }
}

TEST(Batch, ConversionThenPlanWritesThePlanFileAndPrintsTheMemos) {
  TempDir dir;
  writeFile("Table1.txt", kTable1);
  Outcome o = batch({"--batch", "--press", "conversion", "--press", "plan"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(readFile("cheminspatial.txt"), "12.5\t3.75\t500\t150\t60\t0\t20\t3\t0\t0\r\n.5 1.2;3\r\n");
  // Nothing on the console from the file commands: only the memo lines.
  EXPECT_EQ(o.out, untouchedMemos());
  EXPECT_TRUE(o.snapshots.empty());
}

TEST(Batch, FailedPressPrintsTheErrorAndLaterPressesStillRun) {
  TempDir dir;
  writeFile("Table1.txt", kTable1);
  Outcome o = batch({"--press", "start", "--press", "conversion"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "error: 'Edit2' n'est pas une valeur en virgule flottante correcte\n");
  EXPECT_TRUE(std::filesystem::exists("cheminspatial.txt"));
  EXPECT_EQ(o.out, untouchedMemos());
}

// The start run reads Edit2, Edit3, Edit1, Edit6, Edit7, Edit8, Edit4, Edit5
// in that order and stops at the first text that is not a number: giving the
// options one after the other moves the error to the next box, which shows
// which box each option fills.
TEST(Batch, EachInitialConditionOptionFillsItsEditBox) {
  TempDir dir;
  struct Step {
    const char* option;
    const char* nextBox;
  };
  const Step steps[] = {{nullptr, "Edit2"},      {"--north", "Edit3"},    {"--east", "Edit1"},
                        {"--altitude", "Edit6"}, {"--vspeed", "Edit7"},   {"--oxidiser", "Edit8"},
                        {"--fuel", "Edit4"},     {"--speed", "Edit5"}};
  std::vector<std::string> args;
  for (const Step& s : steps) {
    if (s.option) {
      args.push_back(s.option);
      args.push_back("0");
    }
    std::vector<std::string> withPress = args;
    withPress.push_back("--press");
    withPress.push_back("start");
    Outcome o = batch(withPress);
    EXPECT_EQ(o.status, 1) << s.nextBox;
    EXPECT_EQ(o.err, std::string("error: '") + s.nextBox + "' n'est pas une valeur en virgule flottante correcte\n");
  }
  // The texts are passed on as typed, converted only by the run.
  Outcome o = batch({"--north", "1e999x", "--press", "start"});
  EXPECT_EQ(o.err, "error: '1e999x' n'est pas une valeur en virgule flottante correcte\n");
}

// With the cursor on the stop zone from run time 0.6 s, the run reads it in
// cycle 3 and ends after cycle 4; each run has its own time, so a second
// press stops at the same cycle.
TEST(Batch, CursorFileDrivesTheRunAndRestartsWithEachRun) {
  TempDir dir;
  writeFile("cursor.txt", "# t x y\r\n0 10 10\r\n0.6 260 110\r\n");
  const std::vector<std::string> conditions = {"--fast",   "--altitude", "0", "--north",    "0",     "--east",
                                               "0",        "--speed",    "0", "--heading",  "0",     "--vspeed",
                                               "0",        "--oxidiser", "10000", "--fuel", "2000",  "--cursor",
                                               "cursor.txt"};
  std::vector<std::string> args = conditions;
  for (const char* a : {"--press", "start", "--press", "start", "--snapshot", "after.png"}) args.push_back(a);
  Outcome o = batch(args);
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

TEST(Batch, SnapshotThatCannotBeWrittenFails) {
  TempDir dir;
  Outcome o = batch({"--snapshot", "x.png", "--press", "plan"}, /*pngWorks=*/false);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "error: cannot write the snapshot 'x.png'\n");
  EXPECT_EQ(o.out, untouchedMemos());
}

TEST(CursorTrack, LastLineReachedGivesThePosition) {
  CursorTrack track;
  std::string error;
  ASSERT_TRUE(track.parse("\n# comment\n0.4 10 20\r\n1.0\t-5 7\n  1.0 30 40  \n2.5 +1 2\n", error)) << error;
  ASSERT_EQ(track.samples().size(), 4u);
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
    EXPECT_TRUE(track.samples().empty()) << text;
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
