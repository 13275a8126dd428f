// A recorded session flown again: every file and the console byte for byte,
// a killed program's journal up to its last flush, and the time line's
// checkpoints giving the same panel, readouts and status line as flying from
// the start.

#include "navsim/session/replay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "fakehost.h"
#include "samplefixture.h"
#include "linearreplay.h"
#include "navsim/core/batch.h"
#include "navsim/core/buttons.h"
#include "navsim/core/clocks.h"
#include "navsim/core/statusline.h"
#include "navsim/session/journal.h"
#include "navsim/session/timeline.h"

namespace navsim {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// Every file of a folder, by name.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename()] = testing::readFile(e.path());
  return out;
}

// Flies `presses` in batch mode (fast) in folder `dir`, recording the journal
// `journal`; returns the console.
// With `interruptAfter`, a SIGTERM comes during the cycle after that many
// cycles of the session; `status` gets runBatch's result.
// `afterCycle`, if given, is told the recorder and the session's cycles flown
// after each cycle (where the window's speed could change).
using AfterCycle = std::function<void(JournalRecorder&, long)>;
std::string flyRecorded(const fs::path& dir, const fs::path& journal, const std::vector<const char*>& presses,
                        const std::array<const char*, 8>& edits, const std::string& cursor, long interruptAfter = 0,
                        int* status = nullptr, const AfterCycle& afterCycle = {}) {
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  testing::copySamplePlan();
  BatchOptions o;
  o.fast = true;
  for (size_t k = 0; k < 8; ++k) o.edits[k] = edits[k];
  for (const char* p : presses) o.presses.push_back(findButton(p));
  std::string error;
  EXPECT_TRUE(o.cursor.parse(cursor, error)) << error;
  long cycles = 0;
  JournalRecorder rec;
  EXPECT_TRUE(rec.open(journal, "navsim-test", '.', error)) << error;
  if (interruptAfter > 0 || afterCycle) {
    o.stopAfterCycle = [&] {
      ++cycles;
      if (afterCycle) afterCycle(rec, cycles);
      return false;
    };
  }
  if (interruptAfter > 0)
    o.interruptSignal = [&cycles, interruptAfter] { return cycles >= interruptAfter ? SIGTERM : 0; };
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* out = open_memstream(&buf, &len);
  NullBoard board;
  const int result = runBatch(o, board, out, stderr, nullptr, nullptr, &rec);
  if (status) *status = result;
  std::fclose(out);
  std::string console(buf, len);
  std::free(buf);
  fs::remove("Table1.txt");
  fs::current_path(before);
  return console;
}

std::string replayed(const fs::path& dir, const fs::path& journal, int* status = nullptr) {
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  Journal j;
  std::string error;
  EXPECT_TRUE(readJournal(journal, j, error)) << error;
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* out = open_memstream(&buf, &len);
  NullBoard board;
  const int s = replayBatch(j, {}, board, out, stderr, nullptr, nullptr);
  if (status) *status = s;
  std::fclose(out);
  std::string console(buf, len);
  std::free(buf);
  fs::current_path(before);
  return console;
}

// Two sessions: the sample flight with the cursor on the reference, airbrake,
// next-leg and stop marks; and a start that ends on a fault (vertical speed
// with no total speed) followed by a manual copy.
TEST(Replay, ASessionFliesAgainByteForByte) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::vector<const char*> presses;
    std::array<const char*, 8> edits;
    std::string cursor;
  };
  const std::vector<Case> cases = {
      {"sample", {"conversion", "plan", "start"}, {"0", "0", "0", "0", "0", "0", "3000", "60"},
       "100 615 115\n106 0 0\n400 515 115\n400.2 0 0\n560 415 115\n561 0 0\n1200 270 110\n"},
      {"fault then manual", {"conversion", "plan", "start", "manual"}, {"0", "0", "0", "0", "0", "20", "3000", "500"},
       "5 325 555\n30 0 0\n60 270 110\n"},
  };
  for (const Case& c : cases) {
    const fs::path root = fs::current_path() / c.name;
    const std::string original = flyRecorded(root / "a", root / "j", c.presses, c.edits, c.cursor);
    int status = -1;
    const std::string again = replayed(root / "b", root / "j", &status);
    EXPECT_EQ(again, original) << c.name;
    EXPECT_EQ(filesOf(root / "b"), filesOf(root / "a")) << c.name;
    EXPECT_EQ(status, std::string(c.name) == "sample" ? 0 : 1) << c.name;
  }
}

// A signal during a run: the run ends after its cycle, the later presses do
// not happen, the result is 128 + the signal, and the journal's end line
// replays to the same files and console.
TEST(Replay, AnInterruptedSessionEndsItsRunAndFliesAgainByteForByte) {
  ScratchDir dir;
  const fs::path root = fs::current_path();
  int status = -1;
  const std::string original =
      flyRecorded(root / "a", root / "j", {"conversion", "plan", "start", "manual"},
                  {"0", "0", "0", "0", "0", "0", "3000", "60"}, "100 615 115\n106 0 0\n", 1234, &status);
  EXPECT_EQ(status, 128 + SIGTERM);
  const std::string text = testing::readFile(root / "j");
  EXPECT_NE(text.find("\nend interrupted 1235\n"), std::string::npos) << text.substr(text.size() - 200);
  EXPECT_EQ(text.find("press manual"), std::string::npos);
  Journal j;
  std::string error;
  ASSERT_TRUE(parseJournal(text, j, error)) << error;
  ASSERT_EQ(j.presses.size(), 3u);
  EXPECT_EQ(j.presses[2].end, JournalEnd::Interrupted);
  EXPECT_EQ(j.presses[2].cycles, 1235);
  const std::string again = replayed(root / "b", root / "j");
  EXPECT_EQ(again, original);
  EXPECT_EQ(filesOf(root / "b"), filesOf(root / "a"));
}

// A program killed in the middle of a run left its journal up to its last
// flush: the replay flies the run up to that cycle and ends it there.
TEST(Replay, AKilledProgramsJournalReplaysUpToItsLastFlush) {
  ScratchDir dir;
  const fs::path root = fs::current_path();
  flyRecorded(root / "a", root / "j", {"conversion", "plan", "start"}, {"0", "0", "0", "0", "0", "0", "3000", "60"},
              "1200 270 110\n");
  std::string text = testing::readFile(root / "j");
  const size_t cut = text.find("cycles 1200\n");
  ASSERT_NE(cut, std::string::npos);
  text = text.substr(0, cut + 12) + "c 1250 4";  // killed while writing
  std::ofstream(root / "k", std::ios::binary) << text;
  Journal j;
  std::string error;
  ASSERT_TRUE(readJournal(root / "k", j, error));
  EXPECT_NE(j.damage, "");
  nav::NullCanvas canvas;
  fs::create_directory(root / "b");
  fs::current_path(root / "b");
  testing::LinearReplay linear(j, canvas);
  linear.replay.toEnd();
  fs::current_path(root);
  EXPECT_EQ(linear.replay.cycle(), 1200);
  EXPECT_NEAR(linear.form.t, 240.0, 1e-9);
}

// Going to a cycle through the checkpoints gives what flying there from the
// start gives: panel, readouts, edit texts, status line.
TEST(ReplayTimeline, AnyCycleLooksAsFlyingThereFromTheStart) {
  ScratchDir dir;
  const fs::path root = fs::current_path();
  flyRecorded(root / "a", root / "j", {"conversion", "plan", "start", "manual"},
              {"0", "0", "0", "0", "0", "0", "3000", "60"}, "40 385 555\n41 0 0\n100 615 115\n106 0 0\n300 270 110\n");
  Journal j;
  std::string error;
  ASSERT_TRUE(readJournal(root / "j", j, error));
  fs::create_directory(root / "b");
  fs::current_path(root / "b");
  TForm1 form;
  nav::RasterCanvas canvas(1440, 900, nav::clBtnFace);
  ReplayTimeline timeline(j, form, canvas);
  ASSERT_GT(timeline.cycles(), 1500);
  EXPECT_EQ(timeline.outline().runStarts.size(), 2u);
  std::mt19937 rng(7);
  std::vector<long> targets = {timeline.cycles(), 0, 1, 1499, 1500, 1501, timeline.cycles() - 1};
  for (int i = 0; i < 6; ++i) targets.push_back(static_cast<long>(rng() % (timeline.cycles() + 1)));
  for (long c : targets) {
    timeline.seek(c);
    nav::RasterCanvas freshCanvas(1440, 900, nav::clBtnFace);
    testing::LinearReplay linear(j, freshCanvas);
    linear.flyTo(c, c == timeline.cycles());
    TForm1& fresh = linear.form;
    EXPECT_EQ(timeline.cycle(), c);
    EXPECT_TRUE(canvas.image().pixels == freshCanvas.image().pixels) << "cycle " << c;
    for (int n = 1; n <= kMemoBoxes; ++n) EXPECT_EQ(form.memoN(n).text(), fresh.memoN(n).text()) << "cycle " << c;
    EXPECT_EQ(form.edit, fresh.edit) << "cycle " << c;
    EXPECT_EQ(timeline.statusText(), linear.host.statusText()) << "cycle " << c;
  }
  fs::current_path(root);
}

// The window's speed and pause, changed at chosen cycles of a session, show
// on the replay's status line from the end of the cycle they came in, flying
// on or going to a cycle through the checkpoints; a change between runs holds
// for the next run. The cycles are those of a session flown at ×1.
TEST(Replay, TheStatusLineShowsThePaceOfEachCycle) {
  ScratchDir dir;
  const fs::path root = fs::current_path();
  const std::array<const char*, 8> edits = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  const std::vector<const char*> presses = {"conversion", "plan", "start", "manual"};
  const std::string cursor = "300 270 110\n";  // the stop mark ends the start at cycle 1500
  // Told after cycle n, a change holds from cycle n + 1 (the window's next wait).
  const std::vector<std::pair<long, Pace>> told = {
      {1, {10, false}},  {49, {2, false}},  {79, {2, true}},  {79, {2, false}},    {119, {2, true}},
      {199, {ScaledTick::kNoLimit, true}}, {299, {ScaledTick::kNoLimit, false}}, {399, {1, false}},
      {1399, {100, false}}};
  const std::string plain = flyRecorded(root / "plain", root / "p", presses, edits, cursor);
  const std::string paced = flyRecorded(root / "a", root / "j", presses, edits, cursor, 0, nullptr,
                                        [&](JournalRecorder& rec, long cycle) {
                                          for (const auto& [at, pace] : told)
                                            if (at == cycle) rec.pace(pace.scale, pace.paused);
                                        });
  EXPECT_EQ(paced, plain);
  EXPECT_EQ(filesOf(root / "a"), filesOf(root / "plain"));
  const std::string text = testing::readFile(root / "j");
  EXPECT_NE(text.find("\npace 2 50\npause 80\nresume 80\n"), std::string::npos) << text.substr(0, 2000);

  Journal j;
  std::string error;
  ASSERT_TRUE(readJournal(root / "j", j, error)) << error;
  ASSERT_EQ(j.presses.size(), 4u);
  const long startCycles = j.presses[2].cycles;
  ASSERT_GT(startCycles, 1400);
  EXPECT_EQ(j.presses[3].pace, (Pace{100, false}));  // the manual copy starts at the start's last pace
  const std::string start = runStatusName(RunKind::Start), manual = runStatusName(RunKind::Manual);
  // The status line's words before the run's state, at session cycles.
  const std::vector<std::pair<long, std::string>> expected = {
      {1, start + " en cours"},
      {2, start + " en cours, ×10"},
      {49, start + " en cours, ×10"},
      {50, start + " en cours, ×2"},
      {80, start + " en cours, ×2"},
      {119, start + " en cours, ×2"},
      {120, start + " en pause, ×2"},
      {199, start + " en pause, ×2"},
      {200, start + " en pause, au plus vite"},
      {250, start + " en pause, au plus vite"},
      {300, start + " en cours, au plus vite"},
      {400, start + " en cours"},
      {1399, start + " en cours"},
      {1400, start + " en cours, ×100"},
      {startCycles + 1, manual + " en cours, ×100"},
      {startCycles + 200, manual + " en cours, ×100"},
  };
  const auto words = [](const std::string& status) { return status.substr(0, status.find(" : ")); };
  fs::create_directory(root / "b");
  fs::current_path(root / "b");
  {
    nav::NullCanvas canvas;
    testing::LinearReplay linear(j, canvas);
    for (const auto& [cycle, status] : expected) {
      linear.flyTo(cycle);
      ASSERT_EQ(linear.replay.cycle(), cycle);
      EXPECT_EQ(words(linear.host.statusText()), status) << "cycle " << cycle;
      EXPECT_NE(linear.host.statusText().find(" : t = "), std::string::npos) << linear.host.statusText();
    }
  }
  {
    TForm1 form;
    nav::RasterCanvas canvas(1440, 900, nav::clBtnFace);
    ReplayTimeline timeline(j, form, canvas);
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
      timeline.seek(it->first);
      EXPECT_EQ(words(timeline.statusText()), it->second) << "cycle " << it->first << " through the time line";
    }
  }
  fs::current_path(root);

  // A journal of format 1 has no pace: its runs show ×1.
  std::string old = testing::readFile(root / "j");
  old.replace(0, std::string("navsim-journal 2").size(), "navsim-journal 1");
  std::string kept;
  for (size_t pos = 0; pos < old.size();) {
    const size_t eol = old.find('\n', pos) + 1;
    const std::string line = old.substr(pos, eol - pos);
    pos = eol;
    if (line.rfind("pace", 0) != 0 && line.rfind("pause", 0) != 0 && line.rfind("resume", 0) != 0 &&
        line.rfind("clock", 0) != 0)
      kept += line;
  }
  ASSERT_TRUE(parseJournal(kept, j, error)) << error;
  EXPECT_EQ(j.damage, "");
  EXPECT_EQ(j.format, 1);
  fs::create_directory(root / "c");
  fs::current_path(root / "c");
  nav::NullCanvas canvas;
  testing::LinearReplay linear(j, canvas);
  linear.flyTo(250);
  EXPECT_EQ(words(linear.host.statusText()), start + " en cours");
  fs::current_path(root);
}

}  // namespace
}  // namespace navsim
