// The boards through a driver library loaded at start: the calls reach the
// library in the order and with the values the recording backend sees, and a
// library that cannot be used is refused with what is wrong.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakehost.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"

namespace navsim {
namespace {

using testing::ScratchDir;
using testing::readFile;
using testing::writeFile;

// A short start run in batch mode: the cursor rests on the stop zone from
// 1.8 s, so the run ends after eleven cycles (the run's time, a sum of 0.2 s
// steps, reaches 1.8 in the tenth cycle's read only just short of it).
int shortRun(Board& board) {
  writeFile("cursor.txt", "1.8 260 110\n");
  BatchOptions options{.fast = true, .presses = {findButton("start")}};
  for (size_t k = 0; k < 8; ++k) options.edits[k] = k == 6 ? "10000" : k == 7 ? "2000" : "0";
  std::string error;
  EXPECT_TRUE(loadCursorFile("cursor.txt", options.cursor, error)) << error;
  std::FILE* out = std::fopen("console.txt", "w");
  const int status = runBatch(options, board, out, stderr, nullptr);
  std::fclose(out);
  return status;
}

// The recording backend's calls in the test library's log format.
std::string asLog(const std::vector<RecordingBoard::Call>& calls) {
  std::string log;
  for (const RecordingBoard::Call& c : calls) {
    switch (c.op) {
      case RecordingBoard::Op::SetCurrentDevice: log += "SetCurrentDevice " + std::to_string(c.a) + "\n"; break;
      case RecordingBoard::Op::OpenDevice: log += "OpenDevice " + std::to_string(c.a) + "\n"; break;
      case RecordingBoard::Op::OutputAnalogChannel:
        log += "OutputAnalogChannel " + std::to_string(c.a) + " " + std::to_string(c.b) + "\n";
        break;
    }
  }
  return log;
}

class LibraryBoardTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("BOARD_LOG"); }
  void TearDown() override { unsetenv("BOARD_LOG_FAULT"); }
};

TEST_F(LibraryBoardTest, TheLibraryGetsTheCallsOfTheRecordingBackend) {
  std::string expected;
  std::vector<RecordingBoard::Call> recordedCalls;
  {
    ScratchDir dir;
    RecordingBoard recording;
    ASSERT_EQ(shortRun(recording), 0);
    ASSERT_EQ(recording.calls.size(), 6u * 3 + 5u * 4);  // odd cycles 3 calls, even ones 4
    expected = asLog(recording.calls);
    recordedCalls = recording.calls;
  }
  // Some value is not zero: the values are passed on, not only the calls.
  bool someValue = false;
  for (const RecordingBoard::Call& c : recordedCalls)
    someValue = someValue || (c.op == RecordingBoard::Op::OutputAnalogChannel && c.b != 0);
  EXPECT_TRUE(someValue);

  ScratchDir dir;
  std::string error;
  std::unique_ptr<LibraryBoard> board = LibraryBoard::load(NAV_BOARDLOG, error);
  ASSERT_TRUE(board) << error;
  ASSERT_EQ(shortRun(*board), 0);
  EXPECT_EQ(readFile("boards.log"), expected);

  // A library that raises the fault flags in every call changes nothing in
  // the run: neither an error nor another sequence.
  std::remove("boards.log");
  const std::string console = readFile("console.txt");
  setenv("BOARD_LOG_FAULT", "1", 1);
  ASSERT_EQ(shortRun(*board), 0);
  EXPECT_EQ(readFile("boards.log"), expected);
  EXPECT_EQ(readFile("console.txt"), console);
}

TEST_F(LibraryBoardTest, AnUnusableLibraryIsRefusedWithTheReason) {
  ScratchDir dir;
  writeFile("notalibrary.so", "SetCurrentDevice OpenDevice OutputAnalogChannel\n");
  const std::string here = dir.path().string();
  const struct {
    std::string path;
    std::vector<std::string> said;  // parts of the message
  } cases[] = {
      {here + "/missing.so", {"cannot load the board library '" + here + "/missing.so'"}},
      {here + "/notalibrary.so", {"cannot load the board library '" + here + "/notalibrary.so'"}},
      {here, {"cannot load the board library '" + here + "'"}},
      {NAV_BOARDLOG_PARTIAL,
       {std::string("the board library '") + NAV_BOARDLOG_PARTIAL + "' does not export OutputAnalogChannel"}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(LibraryBoard::load(c.path, error)) << c.path;
    for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace navsim
