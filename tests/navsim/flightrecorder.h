#pragma once
// Regression flights: a whole flight through the form's buttons, on a
// simulated tick, with its outputs taken at fixed cycles and compared with a
// table stored in the test.
//
// What is taken at a chosen cycle (after the cycle has ended):
//   - the console lines written in that cycle;
//   - the text of every memo;
//   - the bytes of mot1.txt .. mot8.txt and carte.txt;
//   - the latest record of trajectoire.txt (its last two lines), and a hash
//     of the whole file;
//   - a running hash of every drawing call made so far (shape, corners,
//     points, pen, pen width, brush);
//   - a running hash of every cycle so far (its console lines and all memo
//     texts), so a difference between two chosen cycles shows too.
//
// Setting NAVSIM_PRINT_FLIGHTS=1 in the environment prints the table of what
// the flights give (as C++ to paste into the test) instead of comparing: for
// a deliberate change of the outputs, check the differences, then paste.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// The outputs at one cycle, as stored in a test's table.
struct Snapshot {
  long cycle;                 // cycles since the first press of the flight
  const char* console;        // the lines written in that cycle, joined by "\n"
  uint64_t trail;             // every cycle so far: console lines and memo texts
  const char* memo[17];       // Memo1 .. Memo17
  const char* mot[8];         // mot1.txt .. mot8.txt
  const char* carte;          // carte.txt ("" when there is none)
  const char* log;            // the last two lines of trajectoire.txt
  uint64_t logHash;           // the whole of trajectoire.txt
  uint64_t drawing;           // every drawing call so far
};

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
  // Takes a snapshot at the end of these cycles (counted from the flight's
  // first cycle).
  void takeAt(std::vector<long> cycles) { takeAt_ = std::move(cycles); }
  // Compares what was taken with the stored table (or prints it, see above).
  // A flight whose snapshots differ reports the earliest differing one only.
  void expectTable(const char* name, const std::vector<Snapshot>& table);

  TempDir dir_;
  HashingCanvas canvas_;
  FakeHost host_{&canvas_};
  TForm1 form_;

 private:
  struct Taken {
    long cycle;
    std::string console;
    uint64_t trail;
    std::vector<std::string> memo, mot;
    std::string carte, log;
    uint64_t logHash, drawing;
  };
  void cycleEnd();

  std::vector<long> takeAt_;
  std::vector<Taken> taken_;
  size_t consoleSeen_ = 0;
  Hash trail_;
  CursorTrack cursor_;
};

}  // namespace navsim::testing
