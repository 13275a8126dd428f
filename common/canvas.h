#pragma once
// The drawing surface the programs paint on, in window client pixels (X to the
// right, Y downwards).
//
// The canvas keeps its pen colour, pen width, brush colour and pen position
// from call to call, and from one click to the next. Colours are 0x00BBGGRR
// values.

#include <cstdint>
#include <vector>

namespace nav {

using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clOrange = 0x0080FF;
inline constexpr TColor clLightGreen = 0x80FF80;
inline constexpr TColor clBtnFace = 0xF0F0F0;

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TPoint&) const = default;
};

// An image in memory: 0xAARRGGBB pixels, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// 0x00BBGGRR -> opaque 0xFFRRGGBB.
inline constexpr uint32_t toArgb(TColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class Canvas {
 public:
  virtual ~Canvas() = default;

  void setPenColor(TColor c) { penColor_ = c; }
  void setPenWidth(int w) { penWidth_ = w; }
  void setBrushColor(TColor c) { brushColor_ = c; }
  TColor penColor() const { return penColor_; }
  int penWidth() const { return penWidth_; }
  TColor brushColor() const { return brushColor_; }
  TPoint penPos() const { return penPos_; }

  // Outline with the pen, interior with the brush; x2 and y2 are exclusive.
  // Corners given the other way round are swapped first.
  virtual void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // The ellipse inscribed in the rectangle, same pen and brush rules.
  virtual void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // Closed polygon, filled with the brush (alternate rule), outlined with the pen.
  virtual void polygon(const TPoint* points, int count) = 0;
  void moveTo(int32_t x, int32_t y) { penPos_ = {x, y}; }
  // Line with the pen from the pen position to (x, y), which becomes the pen
  // position; the end point itself is not drawn.
  void lineTo(int32_t x, int32_t y) {
    drawLine(penPos_, {x, y});
    penPos_ = {x, y};
  }
  // Scales the image into the rectangle (x2, y2 exclusive).
  virtual void stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Image& image) = 0;

 protected:
  virtual void drawLine(TPoint from, TPoint to) = 0;

 private:
  TColor penColor_ = clBlack;
  int penWidth_ = 1;
  TColor brushColor_ = clWhite;
  TPoint penPos_{};
};

// Keeps the drawing state, draws nothing: for runs whose picture nobody looks at.
class NullCanvas final : public Canvas {
 public:
  void rectangle(int32_t, int32_t, int32_t, int32_t) override {}
  void ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void polygon(const TPoint*, int) override {}
  void stretchDraw(int32_t, int32_t, int32_t, int32_t, const Image&) override {}

 protected:
  void drawLine(TPoint, TPoint) override {}
};

}  // namespace nav
