#pragma once
// Test helpers of the map viewer: a working folder of its own, a canvas that
// records the drawing calls, and a reader of uncompressed Windows bitmaps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/canvas.h"
#include "scratchdir.h"

namespace navmap::test {

// One drawing call, with the pen and brush it was made with.
struct DrawCall {
  enum Kind { Line, Rectangle, Stretch } kind;
  nav::TPoint from;  // line start; rectangle or stretch top-left
  nav::TPoint to;    // line end; rectangle or stretch bottom-right
  nav::TColor pen;
  int width;
  nav::TColor brush;
};

class RecordingCanvas final : public nav::Canvas {
 public:
  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    calls.push_back({DrawCall::Rectangle, {x1, y1}, {x2, y2}, penColor(), penWidth(), brushColor()});
  }
  void ellipse(int32_t, int32_t, int32_t, int32_t) override { ADD_FAILURE() << "ellipse"; }
  void polygon(const nav::TPoint*, int) override { ADD_FAILURE() << "polygon"; }
  void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const nav::Image& image) override {
    calls.push_back({DrawCall::Stretch, {x1, y1}, {x2, y2}, penColor(), penWidth(), brushColor()});
    stretchedSize = {image.width, image.height};
  }
  // The lines' end points in order.
  std::vector<nav::TPoint> lineEnds() const {
    std::vector<nav::TPoint> ends;
    for (const DrawCall& c : calls)
      if (c.kind == DrawCall::Line) ends.push_back(c.to);
    return ends;
  }

  std::vector<DrawCall> calls;
  nav::TPoint stretchedSize;

 protected:
  void drawLine(nav::TPoint from, nav::TPoint to) override {
    calls.push_back({DrawCall::Line, from, to, penColor(), penWidth(), brushColor()});
  }
};

// Runs each test in a scratch folder of its own.
class TempDirTest : public ::testing::Test {
 protected:
  static void writeFile(const std::string& name, const std::string& content);

  ScratchDir dir_;
};

// An uncompressed 8-bit (palette) or 24-bit Windows bitmap as 0xAARRGGBB
// pixels, top row first; empty when it is not one.
std::optional<nav::Image> readBmp(const std::string& path);

// Path of a file of the source tree.
std::string sourcePath(const std::string& relative);

}  // namespace navmap::test
