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

  // The picture with every call so far painted (see takePainted).
  const Image& image() const;
  uint32_t pixel(int x, int y) const { return image().pixels[static_cast<size_t>(y) * image_.width + x]; }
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
  //
  // For the same reason, while a window looks at the canvas, the calls of a
  // look wait unpainted until the look: then each is painted, in its order,
  // with its pen and brush, only within the areas where a pixel may have
  // changed. An image drawn, a look at the picture (image()) or too many
  // calls have those that wait painted whole, and the next ones as they come.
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
  // clipping, widened by the pen); true when it waits unpainted.
  bool painted(Call::Kind kind, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool withPen,
               std::array<int32_t, 4> args);
  bool notePolygon(const TPoint* points, int count);
  bool sameAsShown(size_t i) const;
  bool waits();
  // Paints the calls that wait, then every call as it comes until the next look.
  void paintWaiting();
  void paint(const Call& call);

  void paintRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void paintEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void paintPolygon(const TPoint* points, int count);
  void paintLine(TPoint from, TPoint to);

  Image image_;
  uint64_t version_ = 0;
  std::vector<PixelArea> painted_;  // every area painted since the last look
  bool paintedAll_ = false;         // too many areas noted, or a picture put back: the whole image
  std::vector<Call> calls_;         // the calls since the last look
  std::vector<TPoint> points_;      // their polygons' points
  bool callsDropped_ = false;       // too many calls to keep: every area painted
  std::vector<Call> shownCalls_;    // the calls between the two last looks
  std::vector<TPoint> shownPoints_;
  size_t waiting_ = 0;  // calls_[0 .. waiting_) wait unpainted
  bool painting_ = false;  // this look's calls are painted as they come
  static constexpr PixelArea kNoClip{0, 0, INT32_MAX, INT32_MAX};
  PixelArea clip_ = kNoClip;  // where the calls paint
};

// Compares `now` with `shown` (same size) within `areas`, copies what
// differs into `shown`, and returns the smallest rectangles around the
// changed pixels, one at most per area.
std::vector<PixelArea> changedPixels(const Image& now, Image& shown, const std::vector<PixelArea>& areas);

}  // namespace nav
