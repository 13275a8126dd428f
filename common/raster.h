#pragma once
// A canvas that paints into an image in memory, pixel-exact and without
// antialiasing. The windows show this image; batch mode saves it as PNG.

#include <cstddef>

#include "common/canvas.h"

namespace nav {

class RasterCanvas final : public Canvas {
 public:
  RasterCanvas(int width, int height, TColor background = clBtnFace);

  const Image& image() const { return image_; }
  uint32_t pixel(int x, int y) const { return image_.pixels[static_cast<size_t>(y) * image_.width + x]; }
  // Counts what was painted, so a window can tell when to show it again.
  uint64_t version() const { return version_; }

  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void polygon(const TPoint* points, int count) override;
  void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Image& image) override;

 protected:
  void drawLine(TPoint from, TPoint to) override;

 private:
  Image image_;
  uint64_t version_ = 0;
};

}  // namespace nav
