// The canvas's record of its drawing calls between two looks of a window:
// where pixels may have changed (takePainted), the calls that wait for the
// look and are then painted only there, and the pixels that differ from
// those shown (changedPixels). The drawing itself is in raster.cpp.

#include "common/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nav {

namespace {

constexpr size_t kMaxAreas = 512;
constexpr size_t kMaxCalls = 4096;

bool within(const PixelArea& in, const PixelArea& out) {
  return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2;
}

// Adds `a` to `areas` unless one of them holds it; those it holds go. A
// cycle paints most of its areas over others (the bars in their frames, the
// attitude's disc and ground in its square), and the window compares each
// area's pixels once. False once there are too many.
bool addArea(std::vector<PixelArea>& areas, const PixelArea& a) {
  if (a.empty()) return true;
  for (const PixelArea& noted : areas)
    if (within(a, noted)) return true;
  std::erase_if(areas, [&](const PixelArea& noted) { return within(noted, a); });
  if (areas.size() >= kMaxAreas) return false;
  areas.push_back(a);
  return true;
}

}  // namespace

bool RasterCanvas::painted(Call::Kind kind, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool withPen,
                           std::array<int32_t, 4> args) {
  if (paintedAll_) {
    paintWaiting();
    return false;
  }
  const int64_t m = withPen ? std::max(penWidth(), 1) : 0;
  const PixelArea a{static_cast<int>(std::clamp<int64_t>(std::min(x1, x2) - m, 0, image_.width)),
                    static_cast<int>(std::clamp<int64_t>(std::min(y1, y2) - m, 0, image_.height)),
                    static_cast<int>(std::clamp<int64_t>(std::max(x1, x2) + m + 1, 0, image_.width)),
                    static_cast<int>(std::clamp<int64_t>(std::max(y1, y2) + m + 1, 0, image_.height))};
  if (!addArea(painted_, a)) {
    paintedAll_ = true;
    painted_.clear();
    paintWaiting();
    return false;
  }
  if (callsDropped_) return false;
  if (calls_.size() >= kMaxCalls) {
    callsDropped_ = true;
    paintWaiting();
    return false;
  }
  calls_.push_back({kind, penWidth(), penColor(), brushColor(), args[0], args[1], args[2], args[3], a});
  return true;
}

void RasterCanvas::paintWaiting() {
  const TColor pen = penColor();
  const TColor brush = brushColor();
  const int width = penWidth();
  for (size_t i = 0; i < waiting_; ++i) paint(calls_[i]);
  setPenColor(pen);
  setBrushColor(brush);
  setPenWidth(width);
  waiting_ = 0;
  painting_ = true;
}

void RasterCanvas::paint(const Call& call) {
  setPenColor(call.pen);
  setBrushColor(call.brush);
  setPenWidth(call.penWidth);
  switch (call.kind) {
    case Call::Kind::Rectangle:
      paintRectangle(call.x1, call.y1, call.x2, call.y2);
      break;
    case Call::Kind::Ellipse:
      paintEllipse(call.x1, call.y1, call.x2, call.y2);
      break;
    case Call::Kind::Polygon:
      paintPolygon(points_.data() + call.x1, call.y1);
      break;
    case Call::Kind::Line:
      paintLine({call.x1, call.y1}, {call.x2, call.y2});
      break;
    case Call::Kind::Image:
      break;  // never waits
  }
}

const Image& RasterCanvas::image() const {
  // Only a canvas that draws has calls waiting.
  if (waiting_ > 0) const_cast<RasterCanvas*>(this)->paintWaiting();
  return image_;
}

bool RasterCanvas::notePolygon(const TPoint* points, int count) {
  int64_t l = points[0].x, t = points[0].y, r = l, b = t;
  for (int i = 1; i < count; ++i) {
    l = std::min<int64_t>(l, points[i].x);
    r = std::max<int64_t>(r, points[i].x);
    t = std::min<int64_t>(t, points[i].y);
    b = std::max<int64_t>(b, points[i].y);
  }
  const size_t first = points_.size();
  if (!painted(Call::Kind::Polygon, l, t, r, b, true, {static_cast<int32_t>(first), count, 0, 0})) return false;
  points_.insert(points_.end(), points, points + count);
  return true;
}

bool RasterCanvas::sameAsShown(size_t i) const {
  const Call& a = calls_[i];
  const Call& b = shownCalls_[i];
  // An image drawn may have changed since, whatever its place.
  if (a.kind != b.kind || a.kind == Call::Kind::Image) return false;
  if (a.penWidth != b.penWidth || a.pen != b.pen || a.brush != b.brush) return false;
  if (a.kind != Call::Kind::Polygon) return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  if (a.y1 != b.y1) return false;
  const auto from = points_.begin() + a.x1;
  return std::equal(from, from + a.y1, shownPoints_.begin() + b.x1);
}

// What the waiting calls would have painted is painted over.
void RasterCanvas::setImage(const Image& image) {
  image_ = image;
  ++version_;
  painted_.clear();
  paintedAll_ = true;
  waiting_ = 0;
  painting_ = true;
}

// A call noted by painted() waits while the calls of this look repeat those
// of the last look from its first call on; the first that differs has those
// that wait painted, then itself.
bool RasterCanvas::waits() {
  if (painting_ || shownCalls_.empty()) {
    paintWaiting();
    return false;
  }
  ++waiting_;
  return true;
}

std::vector<PixelArea> RasterCanvas::takePainted() {
  std::vector<PixelArea> out;
  if (paintedAll_) {
    out.push_back({0, 0, image_.width, image_.height});
  } else if (callsDropped_) {
    out.swap(painted_);
  } else if (!calls_.empty()) {
    // A pixel that no call painted since the last look has not changed: the
    // bounds of a call of the last look are kept where this look's calls
    // painted.
    const size_t n = std::max(calls_.size(), shownCalls_.size());
    for (size_t i = 0; i < n; ++i) {
      if (i < calls_.size() && i < shownCalls_.size() && sameAsShown(i)) continue;
      if (i < calls_.size()) addArea(out, calls_[i].area);
      if (i < shownCalls_.size())
        for (const PixelArea& p : painted_) {
          const PixelArea& was = shownCalls_[i].area;
          addArea(out, {std::max(was.x1, p.x1), std::max(was.y1, p.y1), std::min(was.x2, p.x2), std::min(was.y2, p.y2)});
        }
    }
  }
  // The calls that waited are painted where a pixel may have changed, and
  // only there.
  if (waiting_ > 0) {
    const TColor pen = penColor();
    const TColor brush = brushColor();
    const int width = penWidth();
    for (size_t i = 0; i < waiting_; ++i)
      for (const PixelArea& a : out) {
        const PixelArea& c = calls_[i].area;
        clip_ = {std::max(a.x1, c.x1), std::max(a.y1, c.y1), std::min(a.x2, c.x2), std::min(a.y2, c.y2)};
        if (!clip_.empty()) paint(calls_[i]);
      }
    clip_ = kNoClip;
    setPenColor(pen);
    setBrushColor(brush);
    setPenWidth(width);
  }
  waiting_ = 0;
  painting_ = false;
  // The calls of this look are those the next one compares with, unless the
  // pixels they left are not all theirs; without a call since the last look
  // the pixels are still those of the look before.
  if (paintedAll_ || callsDropped_) {
    shownCalls_.clear();
    shownPoints_.clear();
  } else if (!calls_.empty()) {
    shownCalls_.swap(calls_);
    shownPoints_.swap(points_);
  }
  calls_.clear();
  points_.clear();
  painted_.clear();
  paintedAll_ = false;
  callsDropped_ = false;
  return out;
}

std::vector<PixelArea> changedPixels(const Image& now, Image& shown, const std::vector<PixelArea>& areas) {
  std::vector<PixelArea> out;
  if (now.width != shown.width || now.height != shown.height) {
    shown = now;
    out.push_back({0, 0, now.width, now.height});
    return out;
  }
  const size_t w = static_cast<size_t>(now.width);
  for (const PixelArea& a : areas) {
    PixelArea c{a.x2, a.y2, a.x1, a.y1};  // empty until a pixel differs
    const size_t n = static_cast<size_t>(a.x2 - a.x1);
    for (int y = a.y1; y < a.y2; ++y) {
      const uint32_t* src = now.pixels.data() + y * w + a.x1;
      uint32_t* dst = shown.pixels.data() + y * w + a.x1;
      if (std::memcmp(src, dst, n * sizeof *src) == 0) continue;  // most rows: unchanged
      size_t first = 0, last = n;
      while (src[first] == dst[first]) ++first;
      while (src[last - 1] == dst[last - 1]) --last;
      std::memcpy(dst + first, src + first, (last - first) * sizeof *src);
      c.x1 = std::min(c.x1, a.x1 + static_cast<int>(first));
      c.x2 = std::max(c.x2, a.x1 + static_cast<int>(last));
      c.y1 = std::min(c.y1, y);
      c.y2 = y + 1;
    }
    if (!c.empty()) out.push_back(c);
  }
  return out;
}

}  // namespace nav
