#pragma once
// A canvas that records every drawing call with the pen, its width and the
// brush in force, and the cycle it was drawn in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "common/canvas.h"

namespace nav::testing {

struct DrawCall {
  enum Kind { Rectangle, Ellipse, Polygon, Line, Stretch } kind;
  nav::TPoint from;  // a line's start; a shape's or a stretched picture's first corner
  nav::TPoint to;    // a line's end; the opposite corner
  nav::TColor pen;
  int width;  // the pen's
  nav::TColor brush;
  std::vector<nav::TPoint> points;  // a polygon's
  long cycle;                       // the canvas's cycle when it was drawn
};

class RecordingCanvas final : public nav::Canvas {
 public:
  // Calls of the `refused` kinds fail the test (a map draws no ellipse).
  explicit RecordingCanvas(std::vector<DrawCall::Kind> refused = {}) : refused_(std::move(refused)) {}

  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    record(DrawCall::Rectangle, {x1, y1}, {x2, y2});
  }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    record(DrawCall::Ellipse, {x1, y1}, {x2, y2});
  }
  void polygon(const nav::TPoint* p, int n) override { record(DrawCall::Polygon, {}, {}, {p, p + n}); }
  void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const nav::Image& image) override {
    record(DrawCall::Stretch, {x1, y1}, {x2, y2});
    stretchedSize = {image.width, image.height};
  }

  // The calls of one kind, in order.
  std::vector<DrawCall> of(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [kind](const DrawCall& c) { return c.kind == kind; });
    return out;
  }
  std::vector<DrawCall> rectangles() const { return of(DrawCall::Rectangle); }
  std::vector<DrawCall> lines() const { return of(DrawCall::Line); }
  // The lines' end points in order.
  std::vector<nav::TPoint> lineEnds() const {
    std::vector<nav::TPoint> ends;
    for (const DrawCall& c : calls)
      if (c.kind == DrawCall::Line) ends.push_back(c.to);
    return ends;
  }
  // The brush of the last rectangle drawn at these corners, or -1 if none was.
  int64_t brushAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->kind == DrawCall::Rectangle && it->from == nav::TPoint{x1, y1} && it->to == nav::TPoint{x2, y2})
        return it->brush;
    return -1;
  }

  std::vector<DrawCall> calls;
  long cycle = 1;              // a test that counts cycles moves it on
  nav::TPoint stretchedSize;  // the width and height of the last picture stretched

 protected:
  void drawLine(nav::TPoint from, nav::TPoint to) override { record(DrawCall::Line, from, to); }

 private:
  void record(DrawCall::Kind kind, nav::TPoint from, nav::TPoint to, std::vector<nav::TPoint> points = {}) {
    if (std::find(refused_.begin(), refused_.end(), kind) != refused_.end())
      ADD_FAILURE() << "drawing call of kind " << kind << ", which this canvas refuses";
    calls.push_back({kind, from, to, penColor(), penWidth(), brushColor(), std::move(points), cycle});
  }

  std::vector<DrawCall::Kind> refused_;
};

}  // namespace nav::testing

namespace navsim::testing {
using nav::testing::DrawCall;
using nav::testing::RecordingCanvas;
}  // namespace navsim::testing

namespace navmap::test {
using nav::testing::DrawCall;
using nav::testing::RecordingCanvas;
}  // namespace navmap::test
