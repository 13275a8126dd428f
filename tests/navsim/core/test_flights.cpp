// Regression flights: each run flown over a fixed plan through the form's
// buttons, its outputs at fixed cycles compared byte for byte with those
// recorded in flights/<run>.txt beside this file. Any change to a constant,
// gain, limit, mass, threshold or to the order of a cycle's stages shows
// here; the unit tests beside this file say what the behaviour should be,
// these say that it has not moved.
//
// After a deliberate change of the outputs, run the test program with
// NAVSIM_PRINT_FLIGHTS=1: it rewrites the data files, and git diff shows
// which cycle and which field moved.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "flightrecorder.h"

namespace navsim::testing {
namespace {

// Eight legs (only eight rows are read), with decimal commas as exported:
//   1 climb to 250 m, altitude end            5 climb to 900 m fast, 3-D end
//   2 turn toward the next waypoint            6 turn west, slow limits
//   3 fly to it, climbing, horizontal end      7 fly west, horizontal and speed end
//   4 turn north                               8 descend to the ground, hold
// The 46 km/h limits (legs 6 to 8) lie just below the speed where the
// autopilot's loops change from stepping to integrating.
const char* const kPlan =
    "0\t0\t250,0\t60,0\t60,0\t0\t20,0\t3\t0\t0\r\n"
    "2500\t2000\t250,0\t70,0\t60,0\t0\t2,0\t4\t0\t0\r\n"
    "2500\t2000\t350,0\t70,0\t60,0\t0\t300,0\t2\t0\t0\r\n"
    "5000\t2000\t350,0\t90,0\t50,0\t0\t2,0\t4\t0\t0\r\n"
    "5000\t2000\t900,0\t250,0\t120,0\t0\t500,0\t1\t0\t0\r\n"
    "5000\t-1000\t450,0\t40,0\t46,0\t0\t2,0\t4\t0\t0\r\n"
    "5000\t-1000\t450,0\t46,0\t46,0\t0\t2500,0\t5\t0\t0\r\n"
    "5000\t-1000\t-5,0\t46,0\t60,0\t0\t0,0\t6\t0\t0\r\n";

// Altitude, north, east, speed, heading, vertical speed, oxidiser, fuel.
void typeInitialConditions(TForm1& f) {
  f.edit = {"0", "-150,5", "80,25", "3,6", "12,5", "0", "2900", "480,5"};
}

// ---- The start run ----
//
// It flies all eight legs, lands at about 520 s on the landing area and holds
// there. The cursor rests on the reference mark from 100 s to 106 s (the
// reference is taken again after its 5 s lockout), puts the airbrake out at
// 400 s in the descent, moves on to a ninth (empty) leg at 560 s, and stops
// the run at 638 s.

const char* const kStartCursor =
    "100 615 115\n"
    "106 0 0\n"
    "400 515 115\n"
    "400.2 0 0\n"
    "560 415 115\n"
    "561 0 0\n"
    "638 270 110\n";

struct StartFlight : Flight {};

TEST_F(StartFlight, OutputsAtFixedCycles) {
  loadPlan(kPlan);
  typeInitialConditions(form_);
  // Even cycles drive board 0 (channels 1 and 2), odd ones board 1 (channel
  // 4): cycle 1301 catches board 1 with its engine running.
  takeAt({1, 2, 300, 600, 1300, 1301, 2300, 2600, 2900, 3191});
  fly(&TForm1::Button1Click, 4000, kStartCursor);
  expectOutputs("start.txt");
}

// Too heavy to fly, 12 km out at sea: the vehicle drops half a metre into the water,
// floats, sinks below 2 m (the log and the position file are closed) and
// goes on sinking slowly.
TEST_F(StartFlight, DitchingAtSea) {
  loadPlan(kPlan);
  form_.edit = {"0,5", "12000", "-500", "50", "90", "0", "20000", "2000"};
  takeAt({1, 2, 3, 4, 5, 6, 8, 10, 20, 40, 120, 300, 400});
  fly(&TForm1::Button1Click, 400);
  expectOutputs("ditching.txt");
}

// ---- The old regulation after a start ----
//
// The start run climbs for 30 s, then the old regulation flies on along the
// plan (the cursor moves it past the third leg at 200 s), puts the airbrake
// out at 560 s in the descent, lands at about 600 s, and the cursor stops it
// at 715 s.

const char* const kOldCursor =
    "200 415 115\n"
    "200.6 0 0\n"
    "560 515 115\n"
    "560.2 0 0\n"
    "715 270 110\n";

struct OldFlight : Flight {};

TEST_F(OldFlight, OutputsAtFixedCycles) {
  loadPlan(kPlan);
  typeInitialConditions(form_);
  takeAt({1, 150, 151, 152, 1000, 1700, 2500, 3400, 3600, 3726});
  fly(&TForm1::Button1Click, 150);
  fly(&TForm1::Button2Click, 5000, kOldCursor);
  expectOutputs("old.txt");
}

// ---- The manual copy after a start ----
//
// A light vehicle (72 kg of propellant): the start run climbs for 30 s, then
// the cursor rests on each control square in turn, with pauses between. The
// vehicle comes down on the ground at about 28 s, where the reverse pair runs
// up to full thrust; the fine squares push the forward pair to the 300 N
// hold both ways; the first position record comes at 60 s, the propellant
// cut at about 93 s, and the stop zone ends the run at 100 s.

const char* const kManualCursor =
    "2 425 555\n"     // vertical commands down
    "5 375 555\n"     // vertical commands down, fine
    "7 0 0\n"
    "10 325 555\n"    // vertical commands up
    "14 885 675\n"    // forward pair down
    "18 1225 585\n"   // reverse pair up, to full thrust
    "40 0 0\n"
    "42 1225 675\n"   // reverse pair down
    "45 885 585\n"    // forward pair up
    "47 775 825\n"    // motxag up, fine, until held 300 above motxad
    "59 825 825\n"    // motxad up, fine, until held 300 above motxag
    "77 800 825\n"    // motxag takes motxad's command
    "78 0 0\n"
    "80 95 825\n"     // a square that does nothing
    "81 0 0\n"
    "99.8 270 110\n";  // stop

struct ManualFlight : Flight {};

TEST_F(ManualFlight, OutputsAtFixedCycles) {
  loadPlan(kPlan);
  typeInitialConditions(form_);
  form_.edit[6] = "60";
  form_.edit[7] = "12";
  takeAt({150, 151, 152, 165, 200, 280, 300, 320, 450, 600, 621, 650});
  fly(&TForm1::Button1Click, 150);
  fly(&TForm1::Button3Click, 1000, kManualCursor);
  expectOutputs("manual.txt");
}

// ---- The data files ----

// A missing data file fails the flight, naming the file, rather than
// comparing with nothing.
TEST_F(StartFlight, MissingDataFileFails) {
  if (renewingFlights()) GTEST_SKIP() << "would write the file";
  takeAt({1});
  EXPECT_NONFATAL_FAILURE(expectOutputs("no-such-run.txt"), "tests/navsim/flights/no-such-run.txt");
}

// Every text comes back byte for byte, whatever bytes it holds; its written
// form has no control byte, and bytes that are not UTF-8 are escaped.
TEST(FlightOutputsFile, TextsComeBackByteForByte) {
  std::string every(256, '\0');
  for (int i = 0; i < 256; ++i) every[i] = static_cast<char>(i);
  const struct {
    std::string bytes;
    const char* written;  // nullptr: only the round trip is checked
  } cases[] = {
      {"", "\"\""},
      {"     1.000\r\n", "\"     1.000\\r\\n\""},
      {"a\tb\\c\"d", "\"a\\tb\\\\c\\\"d\""},
      {"compas (degre)(°) = 12,5", "\"compas (degre)(°) = 12,5\""},
      {"\xE2\x82\xAC \xF0\x9F\x9A\x80", "\"\xE2\x82\xAC \xF0\x9F\x9A\x80\""},
      {std::string("\0\x01\x1F\x7F", 4), "\"\\x00\\x01\\x1F\\x7F\""},
      {"\xB0", "\"\\xB0\""},                             // a Latin-1 degree sign
      {"ab\xC3", "\"ab\\xC3\""},                         // cut in the middle of a character
      {"\xC0\x80", "\"\\xC0\\x80\""},                    // an overlong NUL
      {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},           // a surrogate
      {"\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},  // above U+10FFFF
      {"\\x41", "\"\\\\x41\""},
      {every, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(quoteText(c.bytes));
    const std::string q = quoteText(c.bytes);
    if (c.written) {
      EXPECT_EQ(q, c.written);
    }
    for (unsigned char b : q) {
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "a control byte in the written form";
    }
    std::string back, error;
    ASSERT_TRUE(unquoteText(q, back, error)) << error;
    EXPECT_EQ(back, c.bytes);
  }
}

// Board calls are written in the order they were made, each with its
// numbers, and read back as the same calls.
TEST(FlightOutputsFile, BoardCallsComeBack) {
  using Op = RecordingBoard::Op;
  const struct {
    std::vector<RecordingBoard::Call> calls;
    const char* written;
  } cases[] = {
      {{}, "none"},
      {{{Op::SetCurrentDevice, 0, 0},
        {Op::OpenDevice, 0, 0},
        {Op::OutputAnalogChannel, 1, 183},
        {Op::OutputAnalogChannel, 2, 0}},
       "select 0, open 0, ch1=183, ch2=0"},
      {{{Op::OpenDevice, 1, 0}, {Op::SetCurrentDevice, 1, 0}, {Op::OutputAnalogChannel, 4, 255}},
       "open 1, select 1, ch4=255"},
      {{{Op::OutputAnalogChannel, INT32_MIN, INT32_MAX}, {Op::SetCurrentDevice, -1, 0}},
       "ch-2147483648=2147483647, select -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(boardCalls(c.calls), c.written);
    std::vector<RecordingBoard::Call> back;
    std::string error;
    ASSERT_TRUE(readBoardCalls(c.written, back, error)) << error;
    EXPECT_EQ(back, c.calls);
  }
}

// Two cycles of made-up outputs, each value different.
std::vector<Outputs> twoCycles() {
  std::vector<Outputs> v;
  for (long cycle : {1L, 300L}) {
    Outputs o;
    o.cycle = cycle;
    for (const std::string& f : outputFields()) {
      const uint64_t n = o.values.size() * 1000 + static_cast<uint64_t>(cycle);
      if (f == "board") {
        const int32_t value = static_cast<int32_t>(n);
        o.values.push_back(boardCalls({{RecordingBoard::Op::OutputAnalogChannel, 1, value}}));
      } else if (f.ends_with(" hash")) {
        o.values.push_back(hexHash(0xabcdef0000000000ull + n));
      } else {
        o.values.push_back(quoteText(f + " at " + std::to_string(cycle) + "\r\n"));
      }
    }
    v.push_back(o);
  }
  return v;
}

// The line (from 1) of the first line of `lines` that starts with `start`,
// from line `from` on.
int lineOf(const std::vector<std::string>& lines, const std::string& start, int from = 1) {
  for (size_t i = static_cast<size_t>(from - 1); i < lines.size(); ++i)
    if (lines[i].starts_with(start)) return static_cast<int>(i + 1);
  return 0;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FlightOutputsFile, WrittenFileReadsBack) {
  const std::vector<Outputs> written = twoCycles();
  const std::string text = writeOutputsFile("a title", written);
  std::vector<Outputs> read;
  FileError error;
  ASSERT_TRUE(readOutputsFile(text, read, error)) << "line " << error.line << ": " << error.reason;
  ASSERT_EQ(read.size(), written.size());
  const std::vector<std::string> lines = splitLines(text);
  for (size_t k = 0; k < read.size(); ++k) {
    EXPECT_EQ(read[k].cycle, written[k].cycle);
    EXPECT_EQ(read[k].values, written[k].values);
    EXPECT_EQ(lines[read[k].line - 1], "cycle " + std::to_string(written[k].cycle));
    for (size_t i = 0; i < outputFields().size(); ++i)
      EXPECT_EQ(lines[read[k].lines[i] - 1], outputFields()[i] + ": " + written[k].values[i]);
  }
  // A value written otherwise than the recorder writes it reads as the same
  // value.
  std::vector<std::string> edited = lines;
  edited[lineOf(lines, "Memo1: ") - 1] = "Memo1: \"\\x4Demo1 at 1\\x0d\\x0A\"";
  const int drawing = lineOf(lines, "drawing hash: ");
  ASSERT_EQ(lines[drawing - 1].substr(0, 20), "drawing hash: 0xabcd");
  edited[drawing - 1].replace(16, 4, "ABCD");
  std::string editedText;
  for (const std::string& l : edited) editedText += l + "\n";
  ASSERT_TRUE(readOutputsFile(editedText, read, error)) << "line " << error.line << ": " << error.reason;
  EXPECT_EQ(read[0].values, written[0].values);
}

TEST(FlightOutputsFile, MalformedFileNamesTheLine) {
  const std::vector<std::string> valid = splitLines(writeOutputsFile("a title", twoCycles()));
  const int cycle1 = lineOf(valid, "cycle 1"), cycle2 = lineOf(valid, "cycle 300");
  const int memo5 = lineOf(valid, "Memo5: "), hash = lineOf(valid, "drawing hash: ");
  const int board = lineOf(valid, "board: ");
  // Each case changes one line of the valid file and gives the line the error
  // is on.
  enum Edit { kReplace, kInsertBefore, kErase };
  const struct {
    const char* what;
    int at;
    Edit edit;
    std::string text;
    int errorLine;
    const char* reason;  // a part of it
  } cases[] = {
      {"a field before the first cycle", cycle1, kInsertBefore, "console: \"\"", cycle1, "before the first"},
      {"a cycle that is not a number", cycle2, kReplace, "cycle three", cycle2, "cycle number"},
      {"cycles out of order", cycle2, kReplace, "cycle 1", cycle2, "comes after cycle 1"},
      {"a missing field", memo5, kErase, "", cycle1, "cycle 1 lacks Memo5"},
      {"a repeated field", memo5, kInsertBefore, valid[memo5 - 1], memo5 + 1, "Memo5 a second time"},
      {"an unknown field", memo5, kReplace, "Memo18: \"\"", memo5, "Memo18"},
      {"neither a cycle nor a field", memo5, kReplace, "Memo5 \"x\"", memo5, "neither"},
      {"a text without quotes", memo5, kReplace, "Memo5: x", memo5, "double quotes"},
      {"an unterminated text", memo5, kReplace, "Memo5: \"x", memo5, "double quotes"},
      {"a quote inside a text", memo5, kReplace, "Memo5: \"a\"b\"", memo5, "double quote inside"},
      {"an unknown escape", memo5, kReplace, "Memo5: \"a\\qb\"", memo5, "\\q"},
      {"a short \\x escape", memo5, kReplace, "Memo5: \"a\\x4\"", memo5, "\\x"},
      {"a raw CR inside a text", memo5, kReplace, "Memo5: \"a\rb\"", memo5, "0x0D"},
      {"a CR LF line end", memo5, kReplace, valid[memo5 - 1] + "\r", memo5, "CR LF"},
      {"a short hash", hash, kReplace, "drawing hash: 0x1234", hash, "16 hex digits"},
      {"a quoted hash", hash, kReplace, "drawing hash: \"0x0123456789abcdef\"", hash, "16 hex digits"},
      {"no board call", board, kReplace, "board: ", board, "not a board call"},
      {"a board call without its device", board, kReplace, "board: select", board, "\"select\""},
      {"a channel without its value", board, kReplace, "board: select 0, ch1 183", board, "\"ch1 183\""},
      {"board calls without a space", board, kReplace, "board: select 0,open 0", board,
       "\"select 0,open 0\""},
      {"a value beyond 32 bits", board, kReplace, "board: ch1=2147483648", board, "\"ch1=2147483648\""},
      {"none among calls", board, kReplace, "board: none, select 0", board, "\"none\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = valid;
    const auto at = lines.begin() + (c.at - 1);
    if (c.edit == kReplace) *at = c.text;
    if (c.edit == kInsertBefore) lines.insert(at, c.text);
    if (c.edit == kErase) lines.erase(at);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::vector<Outputs> read;
    FileError error;
    ASSERT_FALSE(readOutputsFile(text, read, error));
    EXPECT_EQ(error.line, c.errorLine);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
  }
}

// A difference names its cycle, its field, both values and the data file's
// line; only the earliest differing cycle is spelt out.
TEST(FlightOutputsFile, DifferencesNameCycleFieldAndLine) {
  const std::string text = writeOutputsFile("a title", twoCycles());
  const std::vector<std::string> lines = splitLines(text);
  std::vector<Outputs> expected;
  FileError error;
  ASSERT_TRUE(readOutputsFile(text, expected, error));
  const size_t memo3 = static_cast<size_t>(lineOf(outputFields(), "Memo3") - 1);
  const size_t trail = static_cast<size_t>(lineOf(outputFields(), "console and memos hash") - 1);

  EXPECT_TRUE(differences(expected, twoCycles(), 300).empty());

  std::vector<Outputs> taken = twoCycles();
  taken[1].values[memo3] = quoteText("moved");
  std::vector<Difference> d = differences(expected, taken, 300);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].line, lineOf(lines, "Memo3: ", lineOf(lines, "cycle 300")));
  EXPECT_EQ(d[0].message, "cycle 300, Memo3:\n  expected: \"Memo3 at 300\\r\\n\"\n  actual:   \"moved\"");

  taken[0].values[memo3] = quoteText("moved");
  taken[0].values[trail] = hexHash(1);
  d = differences(expected, taken, 300);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].line, lineOf(lines, "Memo3: "));
  EXPECT_NE(d[0].message.find("cycle 1, Memo3:"), std::string::npos) << d[0].message;
  EXPECT_NE(d[1].message.find("cycle 1, console and memos hash:\n  expected: 0x"), std::string::npos)
      << d[1].message;
  EXPECT_NE(d[1].message.find("actual:   0x0000000000000001"), std::string::npos) << d[1].message;
  EXPECT_NE(d[1].message.find("later cycles that differ as well: 300"), std::string::npos) << d[1].message;

  // A run that ends before the last cycle.
  taken = twoCycles();
  taken.pop_back();
  d = differences(expected, taken, 120);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].line, lineOf(lines, "cycle 300"));
  EXPECT_EQ(
      d[0].message,
      "the cycles differ: the flight took cycles 1 and flew 120 cycles; the data file has cycles 1, 300");
}

}  // namespace
}  // namespace navsim::testing
