#pragma once
// A canvas that paints into an image in memory, pixel-exact and without
// antialiasing. The windows show this image; batch mode saves it as PNG.

#include <cstddef>
#include <vector>

#include "common/canvas.h"

namespace nav {

// A rectangle of pixels: columns x1 .. x2 - 1, rows y1 .. y2 - 1.
struct PixelArea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x1 >= x2 || y1 >= y2; }
  bool operator==(const PixelArea&) const = default;
};

class RasterCanvas final : public Canvas {
 public:
  RasterCanvas(int width, int height, TColor background = clBtnFace);

  const Image& image() const { return image_; }
  uint32_t pixel(int x, int y) const { return image_.pixels[static_cast<size_t>(y) * image_.width + x]; }
  // Counts what was painted, so a window can tell when to show it again.
  uint64_t version() const { return version_; }
  // The areas painted since the last call (each drawing call's bounds,
  // clipped to the image, none within another), and forgets them. A window
  // repaints only what changed in them.
  std::vector<PixelArea> takePainted();
  // Puts back a picture kept earlier (same size), as if all of it had been
  // painted; a replay restores its checkpoints so.
  void setImage(const Image& image);

  void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void polygon(const TPoint* points, int count) override;
  void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Image& image) override;

 protected:
  void drawLine(TPoint from, TPoint to) override;

 private:
  // Notes that the pixels within x1..x2, y1..y2 (inclusive, before
  // clipping, widened by the pen) may have changed.
  void painted(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool withPen);

  Image image_;
  uint64_t version_ = 0;
  std::vector<PixelArea> painted_;
  bool paintedAll_ = false;  // too many areas noted: the whole image
};

// Compares `now` with `shown` (same size) within `areas`, copies what
// differs into `shown`, and returns the smallest rectangles around the
// changed pixels, one at most per area.
std::vector<PixelArea> changedPixels(const Image& now, Image& shown, const std::vector<PixelArea>& areas);

}  // namespace nav
