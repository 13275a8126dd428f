#pragma once
// Regression flights: a whole flight through the form's buttons, on a
// simulated tick, with its outputs taken at fixed cycles and compared with
// the outputs recorded in a data file beside the test (flights/<name>.txt).
//
// What is taken at a chosen cycle (after the cycle has ended):
//   - the console lines written in that cycle;
//   - the text of every memo;
//   - the bytes of mot1.txt .. mot8.txt and carte.txt;
//   - the board calls made in that cycle (which device, which analog
//     channel, which value);
//   - the latest record of trajectoire.txt (its last two lines), and a hash
//     of the whole file;
//   - a running hash of every drawing call made so far (shape, corners,
//     points, pen, pen width, brush);
//   - a running hash of every cycle so far (its console lines and all memo
//     texts), so a difference between two chosen cycles shows too.
//
// A data file is plain text, one value a line: a "cycle N" line opens each
// chosen cycle, then one "field: value" line per output, in the order of
// outputFields(). A text is quoted, with \\ \" \n \r \t and \xHH for the
// other control bytes and for bytes that are not UTF-8; a hash is 0x and 16
// hex digits; the board calls are "select N", "open N" and "chC=V" separated
// by ", ", or "none". Blank lines and lines starting with '#' are skipped.
//
// Setting NAVSIM_PRINT_FLIGHTS=1 in the environment rewrites the data files
// with what the flights give instead of comparing: for a deliberate change of
// the outputs, run the flights so, then check the differences with git diff.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/canvas.h"
#include "fakehost.h"
#include "navsim/core/batch.h"
#include "navsim/core/form.h"

namespace navsim::testing {

// 64-bit FNV-1a.
class Hash {
 public:
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 0x100000001b3ull;
  }
  void text(std::string_view s) {
    uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
  void number(int64_t v) { bytes(&v, sizeof v); }
  uint64_t value = 0xcbf29ce484222325ull;
};

// Draws nothing; folds every drawing call, with the colours and pen width in
// force, into a hash.
class HashingCanvas final : public nav::Canvas {
 public:
  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { shape(1, x1, y1, x2, y2); }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { shape(2, x1, y1, x2, y2); }
  void polygon(const nav::TPoint* points, int count) override {
    shape(3, count, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
      hash.number(points[i].x);
      hash.number(points[i].y);
    }
  }
  void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const nav::Image&) override {
    shape(4, x1, y1, x2, y2);
  }
  Hash hash;

 protected:
  void drawLine(nav::TPoint from, nav::TPoint to) override { shape(5, from.x, from.y, to.x, to.y); }

 private:
  void shape(int kind, int32_t a, int32_t b, int32_t c, int32_t d) {
    for (int64_t v : {int64_t{kind}, int64_t{a}, int64_t{b}, int64_t{c}, int64_t{d}, int64_t{penColor()},
                      int64_t{penWidth()}, int64_t{brushColor()}})
      hash.number(v);
  }
};

// The outputs at one cycle, each value in its written form (a quoted text, a
// hash in hex or board calls), one per field of outputFields() and in that
// order.
struct Outputs {
  long cycle = 0;  // cycles since the first press of the flight
  std::vector<std::string> values;
  int line = 0;            // in a data file: the line of "cycle N"
  std::vector<int> lines;  // in a data file: the line of each value
};

// True when NAVSIM_PRINT_FLIGHTS asks for the data files to be rewritten.
bool renewingFlights();

// The names of the fields, in the order they are written.
const std::vector<std::string>& outputFields();

// `bytes` as a quoted text, and back; false, with a reason, for a malformed
// quoted text.
std::string quoteText(std::string_view bytes);
bool unquoteText(std::string_view quoted, std::string& bytes, std::string& error);
std::string hexHash(uint64_t value);
// Board calls as written, and back.
std::string boardCalls(const std::vector<RecordingBoard::Call>& calls);
bool readBoardCalls(std::string_view text, std::vector<RecordingBoard::Call>& calls, std::string& error);

// A data file: a comment saying what it is (`title` on its first line), then
// every cycle.
std::string writeOutputsFile(const std::string& title, const std::vector<Outputs>& cycles);

// Reads a data file's text. False, with the line and the reason, for a
// malformed one: a line that is neither "cycle N" nor "field: value", a value
// that is not of its field's kind, an unknown, repeated or missing field, a
// field before the first cycle, or cycles out of order.
struct FileError {
  int line = 0;
  std::string reason;
};
bool readOutputsFile(std::string_view text, std::vector<Outputs>& cycles, FileError& error);

// What differs between the cycles of a data file and those a flight took:
// the list of cycles, then the earliest cycle both have whose values differ,
// each field of it on its own (naming the later cycles that differ as well).
// Each difference has the line of the data file it concerns.
struct Difference {
  int line = 0;
  std::string message;
};
std::vector<Difference> differences(const std::vector<Outputs>& expected, const std::vector<Outputs>& taken,
                                    long cyclesFlown);

// A flight: one form on a simulated tick in a fresh folder, pressed button by
// button; the cycles are counted across the presses.
class Flight : public ::testing::Test {
 protected:
  Flight();

  // Writes Table1.txt (decimal commas) and loads it through "conversion" and
  // "plan de vol en txt".
  void loadPlan(const std::string& table1);
  // Presses a run's button. The run ends by itself, by the stop zone, or
  // after `cycles` cycles of this press. `cursor` is a cursor script as batch
  // mode reads it ("T X Y" lines over the run's own time).
  void fly(void (TForm1::*button)(), long cycles, const std::string& cursor = "");
  // Takes the outputs at the end of these cycles (counted from the flight's
  // first cycle).
  void takeAt(std::vector<long> cycles) { takeAt_ = std::move(cycles); }
  // Compares what was taken with the data file flights/<file> beside the
  // test (or rewrites it, see above).
  void expectOutputs(const std::string& file);

  ScratchDir dir_;
  HashingCanvas canvas_;
  FakeHost host_{&canvas_};
  TForm1 form_;

 private:
  void cycleEnd();

  std::vector<long> takeAt_;
  std::vector<Outputs> taken_;
  size_t consoleSeen_ = 0;
  size_t boardSeen_ = 0;
  Hash trail_;
  CursorTrack cursor_;
};

}  // namespace navsim::testing
