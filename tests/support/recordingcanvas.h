#pragma once
// A canvas that records what is drawn, with the colours in force at the time.

#include <vector>

#include "common/canvas.h"

namespace navsim::testing {

class RecordingCanvas : public nav::Canvas {
 public:
  enum class Kind { Rectangle, Ellipse, Polygon, Line };
  struct Shape {
    Kind kind;
    int32_t x1, y1, x2, y2;
    nav::TColor pen, brush;
    std::vector<nav::TPoint> points;
  };
  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    shapes.push_back({Kind::Rectangle, x1, y1, x2, y2, penColor(), brushColor(), {}});
  }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    shapes.push_back({Kind::Ellipse, x1, y1, x2, y2, penColor(), brushColor(), {}});
  }
  void polygon(const nav::TPoint* p, int n) override {
    shapes.push_back({Kind::Polygon, 0, 0, 0, 0, penColor(), brushColor(), {p, p + n}});
  }
  void stretchDraw(int32_t, int32_t, int32_t, int32_t, const nav::Image&) override {}
  // Rectangles only, as (x1, y1, x2, y2, brush).
  std::vector<Shape> rectangles() const {
    std::vector<Shape> out;
    for (const auto& s : shapes)
      if (s.kind == Kind::Rectangle) out.push_back(s);
    return out;
  }
  std::vector<Shape> shapes;

 protected:
  void drawLine(nav::TPoint a, nav::TPoint b) override {
    shapes.push_back({Kind::Line, a.x, a.y, b.x, b.y, penColor(), brushColor(), {}});
  }
};

}  // namespace navsim::testing
