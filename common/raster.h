#pragma once
// A canvas that paints into an image in memory, pixel-exact and without
// antialiasing. The windows show this image; batch mode saves it as PNG.

#include <array>
#include <cstddef>
#include <cstdint>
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
  // The areas where pixels may have changed since the last call (bounds of
  // drawing calls, clipped to the image, none within another). A window
  // repaints only what changed in them.
  //
  // A run paints its panel over again in every cycle, mostly with the same
  // calls. Each call paints its pixels whatever was there before, so a call
  // in the same place of the sequence as at the last look, with the same
  // arguments, pen and brush, paints the same pixels: only the bounds of the
  // calls that differ from those of the last look, as they are now and as
  // they were, can hold a changed pixel. Too many calls between two looks, or
  // a picture put back (setImage), and it is every area painted, or the
  // whole image.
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
  // One drawing call as the canvas took it.
  struct Call {
    enum class Kind : uint8_t { Rectangle, Ellipse, Polygon, Line, Image };
    Kind kind;
    int penWidth;
    TColor pen, brush;
    int32_t x1, y1, x2, y2;  // corners, a line's ends; a polygon: its first point in points and their count
    PixelArea area;          // bounds of its pixels
  };
  // Notes a call that paints within x1..x2, y1..y2 (inclusive, before
  // clipping, widened by the pen).
  void painted(Call::Kind kind, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool withPen,
               std::array<int32_t, 4> args);
  void notePolygon(const TPoint* points, int count);
  bool sameAsShown(size_t i) const;

  Image image_;
  uint64_t version_ = 0;
  std::vector<PixelArea> painted_;  // every area painted since the last look
  bool paintedAll_ = false;         // too many areas noted, or a picture put back: the whole image
  std::vector<Call> calls_;         // the calls since the last look
  std::vector<TPoint> points_;      // their polygons' points
  bool callsDropped_ = false;       // too many calls to keep: every area painted
  std::vector<Call> shownCalls_;    // the calls between the two last looks
  std::vector<TPoint> shownPoints_;
};

// Compares `now` with `shown` (same size) within `areas`, copies what
// differs into `shown`, and returns the smallest rectangles around the
// changed pixels, one at most per area.
std::vector<PixelArea> changedPixels(const Image& now, Image& shown, const std::vector<PixelArea>& areas);

}  // namespace nav
