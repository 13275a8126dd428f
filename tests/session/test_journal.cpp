// The session journal's text: quoting, reading, and the journals it refuses
// or reads up to their damage.

#include "navsim/session/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fakehost.h"

namespace navsim {
namespace {

using testing::TempDir;

// A minimal journal header: format 1, a program name the read test checks, and the comma separator
// that later edit values such as "6,5" rely on.
const char* const kHeader = "navsim-journal 1\nprogram navsim-test\nseparator ,\n";

// Builds the eight edit lines of one press; edits 1 to 7 are always "0" and only the eighth takes
// `last`, so edits("6,5") ends with `edit 8 "6,5"`, read back as edits[7].
std::string edits(const char* last = "60") {
  std::string s;
  for (int i = 1; i <= 8; ++i) s += "edit " + std::to_string(i) + " \"" + (i == 8 ? last : "0") + "\"\n";
  return s;
}

// Quoting all 256 byte values must give only printable ASCII and unquote to the same bytes, so no
// byte is lost or passed through raw.
TEST(JournalText, EveryByteQuotesAndComesBack) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string q = quoteText(all);
  for (char c : q) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  std::string back;
  ASSERT_TRUE(unquoteText(q, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(quoteText("a\"b\\\r\n\t\x01"), "\"a\\\"b\\\\\\r\\n\\t\\x01\"");
  // Refused forms: empty text, a lone quote, unquoted text, a stray inner quote, an unknown
  // escape, a one-digit or non-hex \x escape, and a final backslash that escapes the closing
  // quote.
  for (const char* bad : {"", "\"", "abc", "\"a\"b\"", "\"\\q\"", "\"\\x4\"", "\"\\xZZ\"", "\"\\\""})
    EXPECT_FALSE(unquoteText(bad, back)) << bad;
}

TEST(JournalText, ASessionReadsBackAsRecorded) {
  // The comment and blank lines add no press; "unreadable 2" records error 2 in place of file
  // bytes; a cursor line with "out" is a sample not over the view; and the end line's 301 replaces
  // the earlier "cycles 300".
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
  // The \xC3\xA9 escapes unquote to the bytes of the é in the expected text.
  EXPECT_EQ(run.message, "Division par zéro");
}

// Bad journals: refused whole with a message that names the file, or read up
// to their damage with everything before it kept.
TEST(JournalText, BadJournalsAreRefusedOrReadUpToTheirDamage) {
  TempDir dir;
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
      {"another version", "navsim-journal 2\nprogram x\n", "a journal of format 2; this program reads format 1", "", 0, 0},
      {"not a journal", "\x89PNG\r\n\x1a\n....", "not a navsim journal", "", 0, 0},
      {"a plan file", "0\t0\t300\t60\t60\t0\t20\t3\t0\t0\r\n", "not a navsim journal", "", 0, 0},
      {"empty", "", "not a navsim journal", "", 0, 0},
      {"a folder", "", "cannot be read: Is a directory", "", 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets its own file name from its index, j0 to j9, so no case reads another's file.
    const std::string path = std::string("j") + std::to_string(&c - cases.data());
    if (std::string(c.name) == "a folder")
      std::filesystem::create_directory(path);
    else
      std::ofstream(path, std::ios::binary) << c.content;
    Journal j;
    std::string error;
    const bool read = readJournal(path, j, error);
    // A journal is read exactly when no refusal is expected; a damaged one still reads.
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

TEST(JournalFolder, NewNamesDoNotCollideAndPruningKeepsTheNewest) {
  TempDir dir;
  std::filesystem::create_directory("named");
  // Both calls pass the same time; once the first name exists, the second must differ.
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
    // Modification times run from 100 to 94 seconds ago, so j6 is newest and j0 oldest.
    std::filesystem::last_write_time(names.back(), std::filesystem::file_time_type::clock::now() +
                                                       std::chrono::seconds(i - 100));
  }
  std::ofstream("notes.txt") << "kept";
  // Only j5, j6 and the named j0 should survive: the named journal counts toward the 3 kept,
  // beside the two newest.
  pruneJournals(".", names[0], 3);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::filesystem::exists(names[i]), i == 0 || i >= 5) << i;
  // A file without the journal extension is never pruned.
  EXPECT_TRUE(std::filesystem::exists("notes.txt"));
  // With a count of 50 and 25 here, j6 and j5 stay at 20 bytes, while adding j0 would reach 30, so
  // j0 goes.
  pruneJournals(".", names[6], 50, 25);
  EXPECT_TRUE(std::filesystem::exists(names[6]));
  EXPECT_TRUE(std::filesystem::exists(names[5]));
  EXPECT_FALSE(std::filesystem::exists(names[0]));
}

}  // namespace
}  // namespace navsim
