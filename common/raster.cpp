#include "common/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "common/fpfault.h"

// Drawing rules, as the window canvas of the original platform has them:
// - a pixel (x, y) is the unit square whose centre is the point (x, y);
// - rectangles and ellipses take x2, y2 as exclusive bounds;
// - a line leaves out its end point; polygon outlines include theirs;
// - fills come first, outlines are drawn over them.
//
// Every shape is clipped to the image before its pixels are walked, so the
// cost depends on what is visible, not on the coordinates: any int32 value is
// accepted. Intermediate values are 64-bit, and 128-bit where a product of two
// 32-bit spans meets another such span.
//
// The only floating-point operations (a square root in the ellipse) are on
// finite, positive values; the ellipse still puts the exception flags back as
// it found them, since the runs test those flags around their drawing.
//
// Each drawing call is noted first (rasterchanges.cpp: where pixels may have
// changed, and whether the call waits for a window's look).

namespace nav {

namespace {

using i64 = int64_t;
using u64 = uint64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// Wider pens are drawn with this width: the programs use 1 and 5, and the
// stamp tables below stay on the stack.
constexpr int kMaxPenWidth = 255;

// The image as a clipping target: every write is clipped to it, and to the
// columns x0 .. x1 - 1 and rows y0 .. y1 - 1 within it.
struct Surface {
  uint32_t* px;
  i64 w;
  i64 h;
  i64 x0 = 0, y0 = 0, x1 = w, y1 = h;

  // Pixels xa..xb of row y.
  void span(i64 y, i64 xa, i64 xb, uint32_t c) const {
    if (y < y0 || y >= y1) return;
    xa = std::max<i64>(xa, x0);
    xb = std::min<i64>(xb, x1 - 1);
    if (xa > xb) return;
    uint32_t* row = px + y * w;
    std::fill(row + xa, row + xb + 1, c);
  }

  // Pixels ya..yb of column x.
  void column(i64 x, i64 ya, i64 yb, uint32_t c) const {
    if (x < x0 || x >= x1) return;
    ya = std::max<i64>(ya, y0);
    yb = std::min<i64>(yb, y1 - 1);
    for (i64 y = ya; y <= yb; ++y) px[y * w + x] = c;
  }

  // The box xa..xb × ya..yb.
  void box(i64 xa, i64 ya, i64 xb, i64 yb, uint32_t c) const {
    ya = std::max<i64>(ya, y0);
    yb = std::min<i64>(yb, y1 - 1);
    for (i64 y = ya; y <= yb; ++y) span(y, xa, xb, c);
  }
};

// The image, clipped to `clip` too.
Surface surfaceOf(Image& image, const PixelArea& clip) {
  const i64 w = image.width;
  const i64 h = image.height;
  return {image.pixels.data(), w, h, std::clamp<i64>(clip.x1, 0, w), std::clamp<i64>(clip.y1, 0, h),
          std::clamp<i64>(clip.x2, 0, w), std::clamp<i64>(clip.y2, 0, h)};
}

// The pen's footprint around one pixel of an outline: a disc of the pen's
// width, rows lo..hi (and, being symmetric, columns lo..hi), each row a span
// from[d - lo]..to[d - lo] relative to the centre pixel. Width 1 is the single
// pixel. Every row of the disc holds the centre column, so the footprints of
// neighbouring pixels join without gaps.
struct Stamp {
  int lo = 0;
  int hi = 0;
  std::array<int16_t, kMaxPenWidth> from;
  std::array<int16_t, kMaxPenWidth> to;

  explicit Stamp(int width) {
    const int w = std::clamp(width, 1, kMaxPenWidth);
    lo = -(w - 1) / 2;
    hi = lo + w - 1;
    // In doubled coordinates the disc's centre is at c (0 for odd widths, 1 for
    // even ones) and its radius is w: (2dx - c)^2 + (2dy - c)^2 <= w^2.
    const int c = lo + hi;
    for (int d = lo; d <= hi; ++d) {
      const int t = 2 * d - c;
      const int room = w * w - t * t;
      int dx = hi;
      while ((2 * dx - c) * (2 * dx - c) > room) --dx;
      from[d - lo] = static_cast<int16_t>(c - dx);
      to[d - lo] = static_cast<int16_t>(dx);
    }
  }

  // Outline pixels xa..xb of row y, all in the pen.
  void row(const Surface& s, i64 y, i64 xa, i64 xb, uint32_t c) const {
    for (int d = lo; d <= hi; ++d) s.span(y + d, xa + from[d - lo], xb + to[d - lo], c);
  }
  // Outline pixels ya..yb of column x, all in the pen.
  void column(const Surface& s, i64 x, i64 ya, i64 yb, uint32_t c) const {
    for (int d = lo; d <= hi; ++d) s.column(x + d, ya + from[d - lo], yb + to[d - lo], c);
  }
};

// A straight line of pixels from a towards b, with or without b itself. Along
// the major axis the line takes every coordinate; the minor coordinate of the
// i-th pixel is round(i × minor extent / major extent), halves away from a.
// Only the part whose footprint can reach the image is walked, in runs of
// pixels that share the minor coordinate.
void strokeSegment(const Surface& s, const Stamp& pen, TPoint a, TPoint b, bool withEnd, uint32_t c) {
  const i64 dx = static_cast<i64>(b.x) - a.x;
  const i64 dy = static_cast<i64>(b.y) - a.y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 major = xMajor ? std::abs(dx) : std::abs(dy);
  const i64 minor = xMajor ? std::abs(dy) : std::abs(dx);
  const i64 count = major + (withEnd ? 1 : 0);
  if (count == 0) return;
  const i64 m0 = xMajor ? a.x : a.y;
  const i64 n0 = xMajor ? a.y : a.x;
  const int ms = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int ns = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const i64 majorSize = xMajor ? s.w : s.h;
  const i64 minorSize = xMajor ? s.h : s.w;

  // Indices whose major coordinate lies within the image widened by the pen.
  i64 first = ms > 0 ? -pen.hi - m0 : m0 - (majorSize - 1 - pen.lo);
  i64 last = ms > 0 ? majorSize - 1 - pen.lo - m0 : m0 + pen.hi;
  first = std::max<i64>(first, 0);
  last = std::min<i64>(last, count - 1);
  if (first > last) return;

  // Minor offset q of pixel i: floor((2 i minor + major) / (2 major)), kept
  // with its remainder and stepped without division.
  i64 den = 2 * major;
  i64 step = 2 * minor;
  i64 q = 0;
  i64 rem = 0;
  if (major == 0) {
    den = 1;
    step = 0;
  } else {
    const i128 num = static_cast<i128>(2) * first * minor + major;
    q = static_cast<i64>(num / den);
    rem = static_cast<i64>(num % den);
  }

  auto emit = [&](i64 from, i64 to, i64 q0) {
    const i64 n = n0 + ns * q0;
    if (n < -pen.hi || n > minorSize - 1 - pen.lo) return;
    i64 ma = m0 + ms * from;
    i64 mb = m0 + ms * to;
    if (ma > mb) std::swap(ma, mb);
    if (xMajor) {
      pen.row(s, n, ma, mb, c);
    } else {
      pen.column(s, n, ma, mb, c);
    }
  };

  i64 runStart = first;
  i64 runQ = q;
  for (i64 i = first + 1; i <= last; ++i) {
    rem += step;
    if (rem >= den) {
      rem -= den;
      ++q;
      emit(runStart, i - 1, runQ);
      runStart = i;
      runQ = q;
    }
  }
  emit(runStart, last, runQ);
}

// The rows of an ellipse inscribed in the box x1..x2-1 × y1..y2-1. In doubled
// coordinates relative to the box centre, u = 2x - (x1 + x2 - 1) and
// v = 2y - (y1 + y2 - 1), a pixel is inside when u²/W² + v²/H² <= 1, W and H
// being the box's width and height: the pixel centres of the box's edge
// columns and rows lie half a pixel inside that curve, so the ellipse touches
// all four sides. Each row of the box keeps at least its centre pixel (or
// pixels), so a very thin ellipse stays a connected stroke.
struct EllipseRows {
  i64 w;
  i64 h;
  i64 sumX;  // x1 + x2 - 1
  i64 sumY;  // y1 + y2 - 1
  i64 parity;
  u64 h2;
  u64 w2;

  EllipseRows(i64 x1, i64 y1, i64 x2, i64 y2)
      : w(x2 - x1), h(y2 - y1), sumX(x1 + x2 - 1), sumY(y1 + y2 - 1), parity((w - 1) & 1),
        h2(static_cast<u64>(h) * static_cast<u64>(h)), w2(static_cast<u64>(w) * static_cast<u64>(w)) {}

  struct Span {
    bool valid = false;
    i64 xl = 0;
    i64 xr = -1;
    i64 u = -1;  // half-width in doubled coordinates
  };

  // The span of row y. `near` is the span of a neighbouring row: from there a
  // few exact steps usually reach the answer, which spares the square root.
  Span row(i64 y, const Span& near) const {
    const i64 v = 2 * y - sumY;
    if (v <= -h || v >= h) return {};
    // u² H² <= W² (H² - v²), exactly, in 128 bits.
    const u128 room = static_cast<u128>(w2) * (static_cast<u64>(h - v) * static_cast<u64>(h + v));
    auto fits = [&](i64 u) {
      return static_cast<u128>(static_cast<u64>(u) * static_cast<u64>(u)) * h2 <= room;
    };
    auto widest = [&](i64 u) -> i64 {
      if (u + 2 <= w - 1 && fits(u + 2)) return u + 2;
      if (u > parity && !fits(u)) return u - 2;
      return u;  // found: u fits and u + 2 does not (or u is the minimum)
    };
    if (near.valid) {
      i64 u = near.u;
      for (int step = 0; step < 4; ++step) {
        const i64 next = widest(u);
        if (next == u) return at(u);
        u = next;
      }
    }
    const double estimate =
        static_cast<double>(w) * std::sqrt(static_cast<double>(h - v) * static_cast<double>(h + v)) /
        static_cast<double>(h);
    i64 u = std::clamp<i64>(static_cast<i64>(estimate), parity, w - 1);
    if ((u - parity) & 1) --u;
    while (u + 2 <= w - 1 && fits(u + 2)) u += 2;
    while (u > parity && !fits(u)) u -= 2;
    return at(u);
  }

  Span at(i64 u) const { return {true, (sumX - u) / 2, (sumX + u) / 2, u}; }
};

// Pixels of row `cur` that are not outline: inside the row's own ends and
// inside both neighbouring rows. Empty (first > second) at the top and bottom.
std::pair<i64, i64> ellipseInterior(const EllipseRows::Span& prev, const EllipseRows::Span& cur,
                                    const EllipseRows::Span& next) {
  if (!prev.valid || !next.valid) return {1, 0};
  return {std::max({cur.xl + 1, prev.xl, next.xl}), std::min({cur.xr - 1, prev.xr, next.xr})};
}

// Scratch space of the polygon fill, kept from call to call.
struct PolygonEdge {
  i64 yStart;  // first row the edge crosses (clipped to the image)
  i64 yEnd;    // row after the last one (clipped)
  i64 x0;      // x of the upper end
  i64 q;       // ceil of the crossing's offset from x0 on the current row
  i64 r;       // q × dyTotal minus the exact offset numerator, 0 <= r < dyTotal
  i64 dyTotal;
  i64 stepQ;  // floor(dxTotal / dyTotal)
  i64 stepR;  // dxTotal - stepQ × dyTotal
};

}  // namespace

RasterCanvas::RasterCanvas(int width, int height, TColor background) {
  image_.width = std::max(width, 0);
  image_.height = std::max(height, 0);
  image_.pixels.assign(static_cast<size_t>(image_.width) * image_.height, toArgb(background));
}

void RasterCanvas::rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ++version_;
  if (painted(Call::Kind::Rectangle, x1, y1, x2, y2, true, {x1, y1, x2, y2}) && waits()) return;
  paintRectangle(x1, y1, x2, y2);
}

void RasterCanvas::paintRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  const Surface s = surfaceOf(image_, clip_);
  const uint32_t pen = toArgb(penColor());
  const uint32_t brush = toArgb(brushColor());
  const i64 l = x1;
  const i64 t = y1;
  const i64 r = static_cast<i64>(x2) - 1;
  const i64 b = static_cast<i64>(y2) - 1;

  if (penWidth() > 1) {
    s.box(l + 1, t + 1, r - 1, b - 1, brush);
    const Stamp stamp(penWidth());
    const TPoint corners[4] = {{x1, y1}, {static_cast<int32_t>(r), y1},
                               {static_cast<int32_t>(r), static_cast<int32_t>(b)}, {x1, static_cast<int32_t>(b)}};
    for (int i = 0; i < 4; ++i) strokeSegment(s, stamp, corners[i], corners[(i + 1) % 4], true, pen);
    return;
  }

  s.span(t, l, r, pen);
  if (b != t) s.span(b, l, r, pen);
  const i64 ya = std::max<i64>(t + 1, s.y0);
  const i64 yb = std::min<i64>(b - 1, s.y1 - 1);
  if (ya > yb) return;
  const bool leftSeen = l >= s.x0 && l < s.x1;
  const bool rightSeen = r != l && r >= s.x0 && r < s.x1;
  const i64 ia = std::max<i64>(l + 1, s.x0);
  const i64 ib = std::min<i64>(r - 1, s.x1 - 1);
  for (i64 y = ya; y <= yb; ++y) {
    uint32_t* row = s.px + y * s.w;
    if (leftSeen) row[l] = pen;
    if (ia <= ib) std::fill(row + ia, row + ib + 1, brush);
    if (rightSeen) row[r] = pen;
  }
}

void RasterCanvas::ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ++version_;
  if (painted(Call::Kind::Ellipse, x1, y1, x2, y2, true, {x1, y1, x2, y2}) && waits()) return;
  paintEllipse(x1, y1, x2, y2);
}

void RasterCanvas::paintEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  const Surface s = surfaceOf(image_, clip_);
  const uint32_t pen = toArgb(penColor());
  const uint32_t brush = toArgb(brushColor());
  const FpFlagsGuard keepFlags;
  const EllipseRows rows(x1, y1, x2, y2);
  const bool widePen = penWidth() > 1;

  // Fill, and with a 1-pixel pen the outline on the same pass.
  const i64 ya = std::max<i64>(y1, 0);
  const i64 yb = std::min<i64>(static_cast<i64>(y2) - 1, s.h - 1);
  if (ya <= yb) {
    EllipseRows::Span prev = rows.row(ya - 1, {});
    EllipseRows::Span cur = rows.row(ya, prev);
    for (i64 y = ya; y <= yb; ++y) {
      const EllipseRows::Span next = rows.row(y + 1, cur);
      const auto [il, ir] = ellipseInterior(prev, cur, next);
      if (il > ir) {
        if (!widePen) s.span(y, cur.xl, cur.xr, pen);
      } else {
        if (!widePen) s.span(y, cur.xl, il - 1, pen);
        s.span(y, il, ir, brush);
        if (!widePen) s.span(y, ir + 1, cur.xr, pen);
      }
      prev = cur;
      cur = next;
    }
  }
  if (!widePen) return;

  // A wider pen: its footprint on every outline pixel, over the fill, from the
  // rows whose footprint can reach the image.
  const Stamp stamp(penWidth());
  const i64 oa = std::max<i64>(y1, -stamp.hi);
  const i64 ob = std::min<i64>(static_cast<i64>(y2) - 1, s.h - 1 - stamp.lo);
  if (oa > ob) return;
  EllipseRows::Span prev = rows.row(oa - 1, {});
  EllipseRows::Span cur = rows.row(oa, prev);
  for (i64 y = oa; y <= ob; ++y) {
    const EllipseRows::Span next = rows.row(y + 1, cur);
    const auto [il, ir] = ellipseInterior(prev, cur, next);
    if (il > ir) {
      stamp.row(s, y, cur.xl, cur.xr, pen);
    } else {
      if (cur.xl < il) stamp.row(s, y, cur.xl, il - 1, pen);
      if (ir < cur.xr) stamp.row(s, y, ir + 1, cur.xr, pen);
    }
    prev = cur;
    cur = next;
  }
}

// A polygon without points paints nothing, and is not noted.
void RasterCanvas::polygon(const TPoint* points, int count) {
  ++version_;
  if (points == nullptr || count <= 0) return;
  if (notePolygon(points, count) && waits()) return;
  paintPolygon(points, count);
}

void RasterCanvas::paintPolygon(const TPoint* points, int count) {
  const Surface s = surfaceOf(image_, clip_);

  // Fill by the alternate rule: on each row, the pixels whose centres have an
  // odd number of edge crossings at or left of them. An edge covers the rows
  // from its upper end up to, not including, its lower end, so shared
  // vertices count once and horizontal edges not at all.
  thread_local std::vector<PolygonEdge> edges;
  thread_local std::vector<i64> crossings;
  edges.clear();
  i64 top = INT64_MAX;
  i64 bottom = INT64_MIN;  // exclusive
  for (int i = 0; i < count; ++i) {
    TPoint a = points[i];
    TPoint b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    PolygonEdge e;
    e.yStart = std::max<i64>(a.y, 0);
    e.yEnd = std::min<i64>(b.y, s.h);
    if (e.yStart >= e.yEnd) continue;
    e.x0 = a.x;
    e.dyTotal = static_cast<i64>(b.y) - a.y;
    const i64 dxTotal = static_cast<i64>(b.x) - a.x;
    // Floor division of dxTotal by dyTotal.
    e.stepQ = dxTotal / e.dyTotal;
    e.stepR = dxTotal % e.dyTotal;
    if (e.stepR < 0) {
      e.stepR += e.dyTotal;
      --e.stepQ;
    }
    // Crossing on the first row: x0 + n / dyTotal with n = (yStart - a.y) × dxTotal.
    const i128 n = static_cast<i128>(e.yStart - a.y) * dxTotal;
    i128 q = n / e.dyTotal;
    if (q * e.dyTotal < n) ++q;  // ceil
    e.q = static_cast<i64>(q);
    e.r = static_cast<i64>(q * e.dyTotal - n);
    edges.push_back(e);
    top = std::min(top, e.yStart);
    bottom = std::max(bottom, e.yEnd);
  }

  const uint32_t brush = toArgb(brushColor());
  for (i64 y = top; y < bottom; ++y) {
    crossings.clear();
    for (PolygonEdge& e : edges) {
      if (y < e.yStart || y >= e.yEnd) continue;
      crossings.push_back(e.x0 + e.q);
      // Next row: the offset numerator grows by dxTotal.
      e.q += e.stepQ;
      e.r -= e.stepR;
      if (e.r < 0) {
        e.r += e.dyTotal;
        ++e.q;
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) s.span(y, crossings[k], crossings[k + 1] - 1, brush);
  }

  // Outline: every side, both its ends included.
  const Stamp stamp(penWidth());
  const uint32_t pen = toArgb(penColor());
  for (int i = 0; i < count; ++i) strokeSegment(s, stamp, points[i], points[(i + 1) % count], true, pen);
}

void RasterCanvas::stretchDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Image& source) {
  ++version_;
  // An image may have changed since it was last drawn: it never waits, nor
  // do the calls after it.
  painted(Call::Kind::Image, x1, y1, x2, y2, false, {x1, y1, x2, y2});
  paintWaiting();
  // Drawing the canvas onto itself reads a copy taken before the first write.
  thread_local Image own;
  if (&source == &image_) own = image_;
  const Image& image = &source == &image_ ? own : source;
  const i64 iw = image.width;
  const i64 ih = image.height;
  if (iw <= 0 || ih <= 0 || image.pixels.size() < static_cast<size_t>(iw * ih)) return;
  if (x1 == x2 || y1 == y2) return;
  // A rectangle given right to left or bottom to top mirrors the image.
  const bool mirrorX = x2 < x1;
  const bool mirrorY = y2 < y1;
  if (mirrorX) std::swap(x1, x2);
  if (mirrorY) std::swap(y1, y2);
  const i64 dw = static_cast<i64>(x2) - x1;
  const i64 dh = static_cast<i64>(y2) - y1;
  const i64 xa = std::max<i64>(x1, 0);
  const i64 xb = std::min<i64>(static_cast<i64>(x2) - 1, image_.width - 1);
  const i64 ya = std::max<i64>(y1, 0);
  const i64 yb = std::min<i64>(static_cast<i64>(y2) - 1, image_.height - 1);
  if (xa > xb || ya > yb) return;
  uint32_t* dst = image_.pixels.data();
  const i64 dstW = image_.width;
  const i64 n = xb - xa + 1;

  if (dw == iw && dh == ih && !mirrorX && !mirrorY) {
    for (i64 y = ya; y <= yb; ++y) {
      const uint32_t* src = image.pixels.data() + (y - y1) * iw + (xa - x1);
      std::memcpy(dst + y * dstW + xa, src, static_cast<size_t>(n) * sizeof(uint32_t));
    }
    return;
  }

  // Source column of each visible destination column; (x - x1) × iw stays
  // below 2^63 (2^32 × 2^31).
  thread_local std::vector<uint32_t> columns;
  columns.resize(static_cast<size_t>(n));
  for (i64 x = xa; x <= xb; ++x) {
    i64 sx = (x - x1) * iw / dw;
    if (mirrorX) sx = iw - 1 - sx;
    columns[static_cast<size_t>(x - xa)] = static_cast<uint32_t>(sx);
  }
  i64 lastSy = -1;
  for (i64 y = ya; y <= yb; ++y) {
    i64 sy = (y - y1) * ih / dh;
    if (mirrorY) sy = ih - 1 - sy;
    uint32_t* out = dst + y * dstW + xa;
    if (sy == lastSy) {
      // Same source row as the row above: copy that row.
      std::memcpy(out, out - dstW, static_cast<size_t>(n) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* src = image.pixels.data() + sy * iw;
    for (i64 k = 0; k < n; ++k) out[k] = src[columns[static_cast<size_t>(k)]];
    lastSy = sy;
  }
}

void RasterCanvas::drawLine(TPoint from, TPoint to) {
  ++version_;
  if (painted(Call::Kind::Line, from.x, from.y, to.x, to.y, true, {from.x, from.y, to.x, to.y}) && waits()) return;
  paintLine(from, to);
}

void RasterCanvas::paintLine(TPoint from, TPoint to) {
  if (from == to) return;
  const Surface s = surfaceOf(image_, clip_);
  strokeSegment(s, Stamp(penWidth()), from, to, false, toArgb(penColor()));
}

}  // namespace nav
