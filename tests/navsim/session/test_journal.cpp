// The session journal's text: quoting, reading, and the journals it refuses
// or reads up to their damage.

#include "navsim/session/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fakehost.h"
#include "navsim/core/clocks.h"

namespace navsim {
namespace {

using testing::ScratchDir;

const char* const kHeader = "navsim-journal 1\nprogram navsim-test\nseparator ,\n";

std::string edits(const char* last = "60") {
  std::string s;
  for (int i = 1; i <= 8; ++i) s += "edit " + std::to_string(i) + " \"" + (i == 8 ? last : "0") + "\"\n";
  return s;
}

TEST(JournalText, EveryByteQuotesAndComesBack) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string q = quoteText(all);
  for (char c : q) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  std::string back;
  ASSERT_TRUE(unquoteText(q, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(quoteText("a\"b\\\r\n\t\x01"), "\"a\\\"b\\\\\\r\\n\\t\\x01\"");
  for (const char* bad : {"", "\"", "abc", "\"a\"b\"", "\"\\q\"", "\"\\x4\"", "\"\\xZZ\"", "\"\\\""})
    EXPECT_FALSE(unquoteText(bad, back)) << bad;
}

TEST(JournalText, ASessionReadsBackAsRecorded) {
  const std::string text = std::string(kHeader) + "# a comment\n\npress plan\n" + edits() +
                           "file cheminspatial.txt \"0 0 300\\r\\n\"\n"
                           "press conversion\n" +
                           edits() +
                           "file Table1.txt unreadable 2\n"
                           "press start\n" +
                           edits("6,5") +
                           "c 3 270 110\nc 9 out 1500 -20\ncycles 300\nend fault 301 \"Division par z\\xC3\\xA9ro\"\n";
  Journal j;
  std::string error;
  ASSERT_TRUE(parseJournal(text, j, error)) << error;
  EXPECT_EQ(j.damage, "");
  EXPECT_EQ(j.program, "navsim-test");
  EXPECT_EQ(j.separator, ',');
  ASSERT_EQ(j.presses.size(), 3u);
  EXPECT_STREQ(j.presses[0].button->name, "plan");
  ASSERT_EQ(j.presses[0].files.size(), 1u);
  EXPECT_EQ(j.presses[0].files[0].content.bytes, "0 0 300\r\n");
  EXPECT_EQ(j.presses[1].files[0].content.error, 2);
  const JournalPress& run = j.presses[2];
  EXPECT_EQ(run.edits[7], "6,5");
  ASSERT_EQ(run.cursor.size(), 2u);
  EXPECT_EQ(run.cursor[0].cycle, 3);
  EXPECT_EQ(run.cursor[0].at, (nav::TPoint{270, 110}));
  EXPECT_TRUE(run.cursor[0].over);
  EXPECT_FALSE(run.cursor[1].over);
  EXPECT_EQ(run.cursor[1].at, (nav::TPoint{1500, -20}));
  EXPECT_EQ(run.end, JournalEnd::Fault);
  EXPECT_EQ(run.cycles, 301);
  EXPECT_EQ(run.message, "Division par zéro");
}

// Bad journals: refused whole with a message that names the file, or read up
// to their damage with everything before it kept.
TEST(JournalText, BadJournalsAreRefusedOrReadUpToTheirDamage) {
  ScratchDir dir;
  const std::string good = std::string(kHeader) + "press start\n" + edits() + "c 1 5 5\ncycles 300\n";
  struct Case {
    const char* name;
    std::string content;  // not written for the folder
    std::string refused;  // the message's end when refused; empty when read
    std::string damage;   // the damage when read
    size_t presses;       // presses kept
    long cycles;          // cycles known of the last press
  };
  const std::vector<Case> cases = {
      {"cut mid-line", good + "c 400 2", "", "line 15: cut short (no line end)", 1, 300},
      {"garbage line", good + "\x01\x02 zzz\nend stop 310\n", "", "line 15: unexpected \"\\x01\\x02\"", 1, 300},
      {"cursor going back", good + "c 200 1 1\n", "", "line 15: cursor cycles out of order", 1, 300},
      {"press inside a run", good + "press plan\n", "", "line 15: a press inside a run that has not ended", 1, 300},
      {"unknown button", good + "end stop 300\npress fly\n", "", "line 16: unknown button \"fly\"", 1, 300},
      {"a later format", "navsim-journal 3\nprogram x\n", "a journal of format 3; this program reads formats 1 to 2", "",
       0, 0},
      {"format 0", "navsim-journal 0\nprogram x\n", "a journal of format 0; this program reads formats 1 to 2", "", 0, 0},
      {"a pace line in format 1", good + "pace 10 301\n", "", "line 15: unexpected \"pace\"", 1, 300},
      {"not a journal", "\x89PNG\r\n\x1a\n....", "not a navsim journal", "", 0, 0},
      {"a plan file", "0\t0\t300\t60\t60\t0\t20\t3\t0\t0\r\n", "not a navsim journal", "", 0, 0},
      {"empty", "", "not a navsim journal", "", 0, 0},
      {"a folder", "", "cannot be read: Is a directory", "", 0, 0},
      // Cut while a press was written: the press is left out, whole presses kept.
      {"cut inside a press's edits", good + "end stop 310\npress plan\nedit 1 \"0\"\nedit 2 \"0\"\n", "",
       "line 18: the journal is cut inside the press of 'plan' (line 16, 2 of its 8 edit texts); it is replayed up "
       "to the press before",
       1, 310},
      {"cut inside a press's edits, mid-line", good + "end stop 310\npress plan\nedit 1 \"0\"\nedit 2 \"0", "",
       "line 18: the journal is cut inside the press of 'plan' (line 16, 1 of its 8 edit texts); it is replayed up "
       "to the press before",
       1, 310},
      {"a press without its edits", good + "end stop 310\npress plan\nfile Table1.txt unreadable 2\n", "",
       "line 17: the journal is cut inside the press of 'plan' (line 16, 0 of its 8 edit texts); it is replayed up "
       "to the press before",
       1, 310},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("j") + std::to_string(&c - cases.data());
    if (std::string(c.name) == "a folder")
      std::filesystem::create_directory(path);
    else
      std::ofstream(path, std::ios::binary) << c.content;
    Journal j;
    std::string error;
    const bool read = readJournal(path, j, error);
    EXPECT_EQ(read, c.refused.empty()) << c.name << ": " << error;
    if (!c.refused.empty()) {
      EXPECT_EQ(error, "journal '" + path + "': " + c.refused) << c.name;
      continue;
    }
    EXPECT_EQ(j.damage, c.damage) << c.name;
    ASSERT_EQ(j.presses.size(), c.presses) << c.name;
    EXPECT_EQ(j.presses.back().cycles, c.cycles) << c.name;
    EXPECT_EQ(j.presses.back().cursor.size(), 1u) << c.name;
  }
}

// A journal whose lines end in CR LF (through an editor or a transfer) reads
// as the same journal.
TEST(JournalText, CrLfLinesReadAsTheSameJournal) {
  const std::string text = std::string(kHeader) + "press plan\n" + edits() + "file cheminspatial.txt \"0 0 300\\r\\n\"\n" +
                           "press start\n" + edits() + "c 3 270 110\ncycles 300\nend stop 310\n";
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Journal lf, cr;
  std::string error;
  ASSERT_TRUE(parseJournal(text, lf, error)) << error;
  ASSERT_TRUE(parseJournal(crlf, cr, error)) << error;
  EXPECT_EQ(cr.damage, "");
  ASSERT_EQ(cr.presses.size(), lf.presses.size());
  for (size_t i = 0; i < lf.presses.size(); ++i) {
    EXPECT_EQ(cr.presses[i].edits, lf.presses[i].edits);
    EXPECT_EQ(cr.presses[i].cycles, lf.presses[i].cycles);
    EXPECT_EQ(cr.presses[i].end, lf.presses[i].end);
  }
  EXPECT_EQ(cr.presses[0].files[0].content.bytes, "0 0 300\r\n");
  EXPECT_EQ(cr.separator, ',');
}

// A journal that cannot be written says which file and why, and leaves no
// empty journal in place of a file that was there.
TEST(JournalRecorder, AJournalThatCannotBeWrittenIsNamedWithItsReason) {
  ScratchDir dir;
  {
    JournalRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open("/dev/full", "navsim-test", ',', error));
    EXPECT_EQ(error, "cannot write the journal '/dev/full': No space left on device");
  }
  {
    JournalRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open("no-such-folder/j.navjournal", "navsim-test", ',', error));
    EXPECT_EQ(error.rfind("cannot write the journal 'no-such-folder/j.navjournal': ", 0), 0u) << error;
  }
  {
    // Recorded over an older journal: replaced once the new one's header is written.
    std::ofstream("old.navjournal") << "older\n";
    JournalRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open("old.navjournal", "navsim-test", ',', error)) << error;
    std::ifstream in("old.navjournal");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "navsim-journal 2");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left beside it
  }
}

// Format 2: the pace in effect when each run starts and its changes at their
// cycles (a change between runs holds for the next run), the runs' clocks.
TEST(JournalText, PaceAndClockLinesReadBackPerRun) {
  const std::string text = "navsim-journal 2\nprogram navsim-test\nseparator .\npace 10\npress start\n" + edits() +
                           "clock 1734449000123\nc 1 5 5\npace 2 50\npause 80\nresume 80\npace max 120\ncycles 300\n"
                           "pause 301\nend stopped 301\nresume\npress plan\n" + edits() + "pace 100\npress manual\n" +
                           edits() + "end time 3000\n";
  Journal j;
  std::string error;
  ASSERT_TRUE(parseJournal(text, j, error)) << error;
  EXPECT_EQ(j.damage, "");
  EXPECT_EQ(j.format, 2);
  ASSERT_EQ(j.presses.size(), 3u);
  const JournalPress& start = j.presses[0];
  EXPECT_EQ(start.pace, (Pace{10, false}));
  EXPECT_EQ(start.startMs, 1734449000123);
  const std::vector<std::pair<long, Pace>> expected = {
      {50, {2, false}}, {80, {2, true}}, {80, {2, false}}, {120, {ScaledTick::kNoLimit, false}},
      {301, {ScaledTick::kNoLimit, true}}};
  ASSERT_EQ(start.paces.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(start.paces[i].cycle, expected[i].first) << i;
    EXPECT_EQ(start.paces[i].pace, expected[i].second) << i;
  }
  // Resumed after the run, then ×100 between presses: the next run starts so.
  EXPECT_EQ(j.presses[2].pace, (Pace{100, false}));
  EXPECT_TRUE(j.presses[2].paces.empty());
  EXPECT_FALSE(j.presses[2].startMs);

  // Damaged pace and clock lines keep what comes before them.
  const std::string run = "navsim-journal 2\nprogram x\nseparator .\npress start\n" + edits() + "clock 5\nc 1 5 5\n";
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"pace 3 0\n", "line 15: bad pace line"},
      {"pace fast 9\n", "line 15: bad pace line"},
      {"pace 10\n", "line 15: unexpected \"pace\""},  // a run's change names its cycle
      {"pace 10 9\npause 8\n", "line 16: pace cycles out of order"},
      {"cycles 300\npause 300\n", "line 16: pace cycles out of order"},
      {"clock 6\n", "line 15: unexpected \"clock\""},  // one clock per run
      {"end time 3\nclock 6\n", "line 16: unexpected \"clock\""},
      {"end time 3\npause 4\n", "line 16: unexpected \"pause\""},  // between runs: no cycle
  };
  for (const auto& [tail, damage] : bad) {
    ASSERT_TRUE(parseJournal(run + tail, j, error)) << tail << error;
    EXPECT_EQ(j.damage, damage) << tail;
    ASSERT_EQ(j.presses.size(), 1u) << tail;
    EXPECT_EQ(j.presses[0].startMs, 5) << tail;
  }
}

// A journal of this release replays whatever its build; another release's,
// or one that names no program, is refused with a reason naming both.
TEST(JournalText, OnlyTheSameReleaseReplays) {
  struct Case {
    const char* program;
    const char* release;  // as read from the program line
    bool refused;
  };
  const Case cases[] = {
      {"navsim-1.2.0", "1.2.0", false},
      {"navsim-1.2.0+fcb7194-dirty", "1.2.0", false},
      {"navsim-1.2.0+1-g00000aa", "1.2.0", false},
      {"navsim-1.2.1+fcb7194", "1.2.1", true},
      {"navsim-1.2", "1.2", true},
      {"navsim-test", "test", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    Journal j;
    j.program = c.program;
    EXPECT_EQ(journalRelease(j), c.release) << c.program;
    const std::optional<std::string> problem = releaseProblem(j, "1.2.0");
    EXPECT_EQ(problem.has_value(), c.refused) << c.program;
    if (problem && *c.program) {
      EXPECT_EQ(*problem, "was written by " + std::string(c.program) + ", release " + c.release +
                              "; this program, release 1.2.0, replays only the journals of its release");
    }
  }
  Journal unnamed;
  EXPECT_EQ(releaseProblem(unnamed, "1.2.0"),
            "names no program; this program, release 1.2.0, replays only the journals of its release");
}

// The recorder writes the pace only when it changes, with the cycle it holds
// from inside a run, and once the clock of each run.
TEST(JournalRecorder, WritesPaceChangesAndEachRunsClock) {
  ScratchDir dir;
  testing::FakeHost real;
  {
    JournalRecorder rec;
    rec.wallClockMs = [] { return int64_t{1734449000000}; };
    std::string error;
    ASSERT_TRUE(rec.open("j", "navsim-test", '.', error)) << error;
    RunHost& host = rec.host(real);
    const std::array<std::string, kEditBoxes> boxes{};
    rec.pace(1, false);  // as at first: nothing to say
    rec.pace(10, false);
    rec.press(*findButton("start"), boxes);
    host.cursor(0.2);
    EXPECT_EQ(rec.runStartMs(0.4), 1734449000000 - 200);  // the first one holds
    for (int cycle = 1; cycle <= 3; ++cycle) {
      if (cycle == 2) {
        rec.pace(10, true);
        rec.pace(10, false);
        rec.pace(ScaledTick::kNoLimit, false);
      }
      host.cursor(0.2 * cycle);
      host.cycleEnd();
    }
    host.runEnded(RunEnd::TimeLimit, 0.6, {});
    rec.pace(5, false);
    rec.pace(5, false);
    rec.press(*findButton("manual"), boxes);
    host.cursor(0.2);
    host.cycleEnd();
    host.runEnded(RunEnd::UserStop, 0.2, {});
  }
  std::string text = testing::readFile("j");
  const size_t first = text.find("pace 10\n");
  ASSERT_NE(first, std::string::npos) << text;
  text = text.substr(first);
  std::string expected = "pace 10\npress start\n";
  for (int i = 1; i <= kEditBoxes; ++i) expected += "edit " + std::to_string(i) + " \"\"\n";
  expected += "clock 1734448999800\npause 2\nresume 2\npace max 2\nend time 3\npace 5\npress manual\n";
  for (int i = 1; i <= kEditBoxes; ++i) expected += "edit " + std::to_string(i) + " \"\"\n";
  expected += "clock 1734448999800\nend stopped 1\n";
  EXPECT_EQ(text, expected);
}

TEST(JournalFolder, NewNamesDoNotCollideAndPruningKeepsTheNewest) {
  ScratchDir dir;
  std::filesystem::create_directory("named");
  const std::string a = newJournalPath("named", 1700000000);
  std::ofstream(a) << "x";
  const std::string b = newJournalPath("named", 1700000000);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(a.size() - 11), ".navjournal");
  // Seven journals of 10 bytes, the newest last; keep 3, or 35 bytes.
  std::vector<std::string> names;
  for (int i = 0; i < 7; ++i) {
    names.push_back("j" + std::to_string(i) + ".navjournal");
    std::ofstream(names.back()) << "0123456789";
    std::filesystem::last_write_time(names.back(), std::filesystem::file_time_type::clock::now() +
                                                       std::chrono::seconds(i - 100));
  }
  std::ofstream("notes.txt") << "kept";
  pruneJournals(".", names[0], 3);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::filesystem::exists(names[i]), i == 0 || i >= 5) << i;
  EXPECT_TRUE(std::filesystem::exists("notes.txt"));
  pruneJournals(".", names[6], 50, 25);
  EXPECT_TRUE(std::filesystem::exists(names[6]));
  EXPECT_TRUE(std::filesystem::exists(names[5]));
  EXPECT_FALSE(std::filesystem::exists(names[0]));
}

}  // namespace
}  // namespace navsim
