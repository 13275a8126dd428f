#include "common/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace nav {
namespace {

const uint32_t kBg = toArgb(clWhite);
const uint32_t kPen = toArgb(clRed);
const uint32_t kBrush = toArgb(clBlue);

struct Probe {
  int x;
  int y;
  uint32_t colour;
};

// A white canvas with a red pen and a blue brush, so that every pixel tells
// which of the three painted it.
class RasterTest : public ::testing::Test {
 protected:
  explicit RasterTest(int w = 60, int h = 40) : canvas(w, h, clWhite) {
    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);
  }

  void expectProbes(const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
      EXPECT_EQ(canvas.pixel(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
    }
  }

  // Rows of the image as text: '.' background, '#' pen, 'o' brush.
  std::string picture(int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = canvas.pixel(x, y);
        s += p == kPen ? '#' : p == kBrush ? 'o' : p == kBg ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }

  int count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : canvas.image().pixels) n += p == colour;
    return n;
  }

  RasterCanvas canvas;
};

class PanelTest : public RasterTest {
 protected:
  PanelTest() : RasterTest(1440, 900) {}
};

TEST(RasterColours, ConvertsBgrToOpaqueArgb) {
  EXPECT_EQ(toArgb(clOrange), 0xFFFF8000u);
  EXPECT_EQ(toArgb(clBlue), 0xFF0000FFu);
  EXPECT_EQ(toArgb(clLightGreen), 0xFF80FF80u);
  RasterCanvas canvas(3, 2);  // the window colour by default
  EXPECT_EQ(canvas.image().width, 3);
  EXPECT_EQ(canvas.image().height, 2);
  for (uint32_t p : canvas.image().pixels) EXPECT_EQ(p, 0xFFF0F0F0u);
  canvas.setBrushColor(clOrange);
  canvas.rectangle(-1, -1, 4, 3);  // only the interior is visible
  for (uint32_t p : canvas.image().pixels) EXPECT_EQ(p, 0xFFFF8000u);
}

TEST_F(RasterTest, RectangleOutlineIsInclusiveOfX1Y1AndExclusiveOfX2Y2) {
  canvas.rectangle(5, 5, 15, 12);
  expectProbes({
      {5, 5, kPen},   {14, 5, kPen},  {5, 11, kPen},  {14, 11, kPen},  // corners
      {9, 5, kPen},   {9, 11, kPen},  {5, 8, kPen},   {14, 8, kPen},   // sides
      {6, 6, kBrush}, {13, 6, kBrush}, {6, 10, kBrush}, {13, 10, kBrush}, {9, 8, kBrush},
      {15, 8, kBg},   {9, 12, kBg},   {4, 8, kBg},    {9, 4, kBg},     {15, 12, kBg},
  });
  EXPECT_EQ(count(kPen), 2 * 10 + 2 * 5);
  EXPECT_EQ(count(kBrush), 8 * 5);
}

TEST_F(RasterTest, RectangleCornersInAnyOrderGiveTheSamePicture) {
  canvas.rectangle(5, 5, 15, 12);
  const std::vector<uint32_t> expected = canvas.image().pixels;
  const int corners[][4] = {{15, 12, 5, 5}, {15, 5, 5, 12}, {5, 12, 15, 5}};
  for (const auto& c : corners) {
    RasterCanvas other(60, 40, clWhite);
    other.setPenColor(clRed);
    other.setBrushColor(clBlue);
    other.rectangle(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(other.image().pixels, expected) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
  }
}

TEST_F(RasterTest, EmptyAndNarrowRectangles) {
  canvas.rectangle(5, 5, 5, 20);
  canvas.rectangle(5, 5, 20, 5);
  EXPECT_EQ(count(kBg), 60 * 40);
  EXPECT_EQ(canvas.version(), 2u);

  canvas.rectangle(2, 2, 3, 6);    // one pixel wide
  canvas.rectangle(10, 2, 12, 6);  // two pixels wide
  canvas.rectangle(20, 2, 26, 4);  // two pixels high
  canvas.rectangle(30, 2, 31, 3);  // a single pixel
  EXPECT_EQ(count(kBrush), 0);
  EXPECT_EQ(count(kPen), 4 + 8 + 12 + 1);
  expectProbes({{2, 5, kPen}, {2, 6, kBg}, {11, 3, kPen}, {12, 3, kBg}, {25, 3, kPen}, {30, 2, kPen}});
}

TEST_F(RasterTest, RectangleClipsAnyCoordinates) {
  canvas.rectangle(0, INT32_MIN, 10, INT32_MAX);
  for (int y : {0, 17, 39}) {
    expectProbes({{0, y, kPen}, {1, y, kBrush}, {8, y, kBrush}, {9, y, kPen}, {10, y, kBg}});
  }
  canvas.rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(count(kBrush), 60 * 40);
  canvas.rectangle(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  EXPECT_EQ(count(kBrush), 60 * 40);
  canvas.rectangle(-5, -5, 3, 4);  // only the far corner shows
  expectProbes({{2, 0, kPen}, {2, 3, kPen}, {0, 3, kPen}, {1, 1, kBrush}, {3, 1, kBrush}, {1, 4, kBrush}});
  canvas.rectangle(INT32_MAX - 5, 0, INT32_MAX, 10);
  canvas.rectangle(0, INT32_MIN, 60, INT32_MIN + 3);
  EXPECT_EQ(count(kPen), 6);
}

TEST_F(RasterTest, WidePenOutlinesRectangleAroundItsEdges) {
  // The map viewer redraws its background with the 5-pixel track pen.
  canvas.setPenWidth(5);
  canvas.rectangle(10, 10, 40, 30);
  expectProbes({{7, 20, kBg}, {8, 20, kPen}, {12, 20, kPen}, {13, 20, kBrush},
                {41, 20, kPen}, {42, 20, kBg}, {36, 20, kBrush}, {25, 8, kPen},
                {25, 7, kBg}, {25, 12, kPen}, {25, 13, kBrush}, {25, 31, kPen}, {25, 32, kBg}});
}

TEST_F(RasterTest, SmallEllipsesTouchTheirBoxAndAreSymmetric) {
  canvas.ellipse(1, 1, 8, 6);
  canvas.ellipse(10, 1, 18, 9);
  canvas.ellipse(20, 1, 22, 12);  // two pixels wide: a stroke, no row left out
  EXPECT_EQ(picture(0, 0, 23, 13),
            ".......................\n"
            "..#####.....####....##.\n"
            ".#ooooo#...#oooo#...##.\n"
            ".#ooooo#..#oooooo#..##.\n"
            ".#ooooo#..#oooooo#..##.\n"
            "..#####...#oooooo#..##.\n"
            "..........#oooooo#..##.\n"
            "...........#oooo#...##.\n"
            "............####....##.\n"
            "....................##.\n"
            "....................##.\n"
            "....................##.\n"
            ".......................\n");
}

TEST_F(PanelTest, AttitudeEllipseTouchesItsBoxOnAllFourSides) {
  canvas.ellipse(720, 100, 1020, 400);
  expectProbes({
      {720, 249, kPen}, {720, 250, kPen},   {719, 249, kBg},   {719, 250, kBg},
      {1019, 249, kPen}, {1019, 250, kPen}, {1020, 249, kBg},  {1020, 250, kBg},
      {869, 100, kPen}, {870, 100, kPen},   {869, 99, kBg},    {870, 99, kBg},
      {869, 399, kPen}, {870, 399, kPen},   {869, 400, kBg},   {870, 400, kBg},
      {870, 250, kBrush}, {721, 250, kBrush}, {870, 101, kBrush},
      {720, 100, kBg},  {1019, 399, kBg},   {800, 140, kBrush},
  });
  for (int y = 100; y < 400; ++y) {
    int pens = 0;
    for (int x = 720; x < 1020; ++x) {
      ASSERT_EQ(canvas.pixel(x, y), canvas.pixel(1739 - x, y)) << x << "," << y;
      ASSERT_EQ(canvas.pixel(x, y), canvas.pixel(x, 499 - y)) << x << "," << y;
      pens += canvas.pixel(x, y) == kPen;
    }
    EXPECT_GE(pens, 2) << "row " << y;
  }
  EXPECT_EQ(count(kPen) + count(kBrush) + count(kBg), 1440 * 900);
}

TEST_F(RasterTest, EllipseClipsAnyCoordinatesAndIgnoresCornerOrder) {
  canvas.ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(count(kBrush), 60 * 40);
  canvas.ellipse(30, INT32_MIN, 31, INT32_MAX);  // one pixel wide, spanning every row
  for (int y : {0, 20, 39}) expectProbes({{30, y, kPen}, {29, y, kBrush}, {31, y, kBrush}});
  RasterCanvas a(20, 20, clWhite);
  RasterCanvas b(20, 20, clWhite);
  a.ellipse(2, 3, 17, 12);
  b.ellipse(17, 12, 2, 3);
  EXPECT_EQ(a.image().pixels, b.image().pixels);
  a.ellipse(5, 5, 5, 15);
  EXPECT_EQ(a.image().pixels, b.image().pixels);
}

TEST_F(RasterTest, PolygonFillUsesTheAlternateRule) {
  // A bowtie: both lobes filled, the wedges above and below the crossing not.
  const TPoint bowtie[] = {{2, 2}, {22, 22}, {22, 2}, {2, 22}};
  canvas.polygon(bowtie, 4);
  expectProbes({{6, 12, kBrush}, {18, 12, kBrush}, {12, 12, kPen}, {12, 6, kBg}, {12, 18, kBg},
                {2, 2, kPen}, {22, 22, kPen}, {22, 12, kPen}, {23, 12, kBg}});

  // A five-pointed star drawn in one stroke: its centre is crossed twice and
  // stays empty, its points are filled.
  const TPoint star[] = {{45, 2}, {53, 30}, {30, 13}, {59, 13}, {36, 30}};
  canvas.polygon(star, 5);
  expectProbes({{45, 18, kBg}, {45, 7, kBrush}, {35, 14, kBrush}, {55, 14, kBrush},
                {39, 26, kBrush}, {51, 26, kBrush}, {45, 2, kPen}});
}

TEST_F(RasterTest, ConcavePolygonLeavesItsNotchEmpty) {
  const TPoint u[] = {{2, 2}, {32, 2}, {32, 32}, {22, 32}, {22, 12}, {12, 12}, {12, 32}, {2, 32}};
  canvas.polygon(u, 8);
  expectProbes({{7, 25, kBrush}, {27, 25, kBrush}, {17, 7, kBrush}, {17, 20, kBg}, {17, 12, kPen},
                {12, 20, kPen}, {22, 20, kPen}, {11, 20, kBrush}, {23, 20, kBrush}, {32, 32, kPen},
                {33, 20, kBg}, {17, 33, kBg}});
}

TEST_F(PanelTest, HorizonPolygonFillsBelowItsTiltedTopEdge) {
  const int left = 250 + 40;
  const int right = 250 - 40;
  const TPoint ground[] = {{720, 400}, {720, left}, {1020, right}, {1020, 400}};
  canvas.polygon(ground, 4);
  expectProbes({
      {720, left, kPen}, {1020, right, kPen}, {720, 400, kPen}, {1020, 400, kPen},  // vertices
      {720, 300, kPen},  {1020, 300, kPen},   {870, 400, kPen},                      // sides
      {870, 250, kPen},  {870, 251, kBrush},  {870, 249, kBg},                       // top edge
      {721, 399, kBrush}, {1019, 399, kBrush}, {721, left + 1, kBrush},
      {719, 350, kBg},   {1021, 350, kBg},    {870, 401, kBg},   {1019, right - 1, kBg},
  });
  // Each column between the sides: background above the edge, then one pen
  // pixel, then brush down to the bottom outline.
  for (int x = 721; x < 1020; ++x) {
    int y = 100;
    while (canvas.pixel(x, y) == kBg) ++y;
    ASSERT_EQ(canvas.pixel(x, y), kPen) << x;
    ++y;
    while (canvas.pixel(x, y) == kPen) ++y;
    while (canvas.pixel(x, y) == kBrush) ++y;
    EXPECT_EQ(y, 400) << x;
  }
}

TEST_F(RasterTest, PolygonClipsAnyCoordinates) {
  const TPoint huge[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX},
                         {INT32_MIN, INT32_MAX}};
  // A sliver towards the far corner: its lower side leaves (10, 30) a hair
  // below the diagonal.
  const TPoint sliver[] = {{10, 10}, {INT32_MAX, INT32_MAX}, {10, 30}};
  canvas.polygon(sliver, 3);
  expectProbes({{10, 10, kPen}, {11, 10, kBg},    {10, 20, kPen},    {11, 20, kBrush}, {19, 20, kBrush},
                {20, 20, kPen}, {21, 20, kBg},    {18, 39, kBg},     {19, 39, kPen},   {20, 39, kBrush},
                {38, 39, kBrush}, {39, 39, kPen}, {40, 39, kBg}});
  // A side coming from above the image crosses its first row at x = 44.5.
  const TPoint above[] = {{40, -9}, {60, 31}, {40, 31}};
  canvas.polygon(above, 3);
  expectProbes({{40, 0, kPen}, {41, 0, kBrush}, {44, 0, kBrush}, {45, 0, kPen}, {46, 0, kBg}});
  canvas.polygon(huge, 4);
  EXPECT_EQ(count(kBrush), 60 * 40);
}

struct LineCase {
  const char* name;
  TPoint from;
  TPoint to;
  std::vector<TPoint> pixels;  // every pixel the line paints
};

TEST_F(RasterTest, LinesLeaveOutTheirEndPoint) {
  const LineCase cases[] = {
      {"right", {3, 4}, {8, 4}, {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}},
      {"left", {8, 4}, {3, 4}, {{8, 4}, {7, 4}, {6, 4}, {5, 4}, {4, 4}}},
      {"down", {3, 4}, {3, 7}, {{3, 4}, {3, 5}, {3, 6}}},
      {"up", {3, 7}, {3, 4}, {{3, 7}, {3, 6}, {3, 5}}},
      {"diagonal", {3, 4}, {6, 1}, {{3, 4}, {4, 3}, {5, 2}}},
      {"shallow", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep", {0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"one pixel", {5, 5}, {6, 6}, {{5, 5}}},
      {"zero length", {5, 5}, {5, 5}, {}},
      {"into the image", {-3, 2}, {2, 2}, {{0, 2}, {1, 2}}},
  };
  for (const LineCase& c : cases) {
    RasterCanvas line(10, 10, clWhite);
    line.setPenColor(clRed);
    line.moveTo(c.from.x, c.from.y);
    line.lineTo(c.to.x, c.to.y);
    EXPECT_EQ(line.penPos(), c.to) << c.name;
    std::vector<uint32_t> expected(100, kBg);
    for (const TPoint& p : c.pixels) expected[p.y * 10 + p.x] = kPen;
    EXPECT_EQ(line.image().pixels, expected) << c.name;
  }
}

TEST_F(RasterTest, LinesClipAnyCoordinates) {
  canvas.moveTo(INT32_MIN, 5);
  canvas.lineTo(INT32_MAX, 5);
  for (int x : {0, 30, 59}) expectProbes({{x, 5, kPen}, {x, 4, kBg}, {x, 6, kBg}});
  canvas.moveTo(INT32_MIN, INT32_MIN);
  canvas.lineTo(INT32_MAX, INT32_MAX);
  for (int i : {0, 20, 38}) expectProbes({{i, i, kPen}, {i + 1, i, kBg}, {i, i + 1, kBg}});
  // Four thousand million rows long, one column across: the step to the
  // second column falls halfway, on row 24.
  canvas.moveTo(50, -2147483600);
  canvas.lineTo(51, INT32_MAX);
  for (int y = 0; y < 40; ++y) {
    const bool first = y < 24;
    expectProbes({{50, y, first ? kPen : kBg}, {51, y, first && y != 5 ? kBg : kPen}});
  }
}

TEST_F(RasterTest, WidePenLinesAreFivePixelsThick) {
  canvas.setPenWidth(5);
  canvas.moveTo(10, 10);
  canvas.lineTo(40, 10);
  canvas.lineTo(40, 35);
  for (int x : {10, 25, 35}) {
    expectProbes({{x, 7, kBg}, {x, 8, kPen}, {x, 12, kPen}, {x, 13, kBg}});
  }
  for (int y : {15, 25, 34}) {
    expectProbes({{37, y, kBg}, {38, y, kPen}, {42, y, kPen}, {43, y, kBg}});
  }
  // The round-ish ends: the start pixel's footprint reaches 2 pixels out
  // along the axes but not into the corners.
  expectProbes({{8, 10, kPen}, {7, 10, kBg}, {8, 8, kBg}, {9, 8, kPen}, {40, 37, kBg}});
  EXPECT_EQ(canvas.penPos(), (TPoint{40, 35}));
  // The last pixel stamped is (40, 34), the one before the end point.
  expectProbes({{40, 36, kPen}, {42, 36, kBg}, {41, 36, kPen}});
}

TEST_F(RasterTest, StretchDrawCopiesAndScales) {
  Image img;
  img.width = 4;
  img.height = 3;
  for (uint32_t i = 0; i < 12; ++i) img.pixels.push_back(0xFF000000u | i);
  auto src = [&](int x, int y) { return img.pixels[y * 4 + x]; };

  canvas.stretchDraw(10, 5, 14, 8, img);
  canvas.stretchDraw(20, 5, 28, 11, img);
  canvas.stretchDraw(-2, -1, 2, 2, img);  // clipped copy
  canvas.stretchDraw(40, 5, 42, 8, img);  // halved width
  canvas.stretchDraw(54, 5, 50, 8, img);  // right to left: mirrored
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(canvas.pixel(10 + x, 5 + y), src(x, y));
      for (int k = 0; k < 4; ++k) EXPECT_EQ(canvas.pixel(20 + 2 * x + k % 2, 5 + 2 * y + k / 2), src(x, y));
      EXPECT_EQ(canvas.pixel(50 + x, 5 + y), src(3 - x, y));
    }
    EXPECT_EQ(canvas.pixel(40, 5 + y), src(0, y));
    EXPECT_EQ(canvas.pixel(41, 5 + y), src(2, y));
  }
  expectProbes({{0, 0, src(2, 1)}, {1, 1, src(3, 2)}, {2, 0, kBg}, {14, 5, kBg}, {28, 5, kBg}, {20, 11, kBg}});

  const std::vector<uint32_t> before = canvas.image().pixels;
  canvas.stretchDraw(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Image{});  // nothing to draw
  canvas.stretchDraw(5, 5, 5, 10, img);
  EXPECT_EQ(canvas.image().pixels, before);
  // Scaled up a thousand million times: the image shows a piece of one source pixel.
  canvas.stretchDraw(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, img);
  for (uint32_t p : canvas.image().pixels) EXPECT_EQ(p, src(2, 1));
}

TEST_F(RasterTest, StretchDrawOfTheCanvasOntoItselfReadsTheOldPicture) {
  canvas.rectangle(5, 5, 15, 12);
  const std::vector<uint32_t> before = canvas.image().pixels;
  canvas.stretchDraw(1, 1, 61, 41, canvas.image());  // one pixel right and down
  for (int y = 1; y < 40; ++y) {
    for (int x = 1; x < 60; ++x) ASSERT_EQ(canvas.pixel(x, y), before[(y - 1) * 60 + x - 1]) << x << "," << y;
  }
  canvas.stretchDraw(0, 0, 120, 80, canvas.image());  // doubled
  EXPECT_EQ(canvas.pixel(12, 12), kPen);
  EXPECT_EQ(canvas.pixel(13, 13), kPen);
  EXPECT_EQ(canvas.pixel(14, 14), kBrush);
}

TEST_F(RasterTest, EveryDrawingCallCountsAsAVersion) {
  const TPoint pts[] = {{1, 1}, {5, 1}, {3, 4}};
  const Image img{1, 1, {0xFF123456u}};
  EXPECT_EQ(canvas.version(), 0u);
  canvas.rectangle(1, 1, 5, 5);
  canvas.rectangle(1, 1, 1, 5);
  canvas.ellipse(1, 1, 5, 5);
  canvas.polygon(pts, 3);
  canvas.moveTo(2, 2);
  EXPECT_EQ(canvas.version(), 4u);
  canvas.lineTo(2, 2);
  canvas.lineTo(9, 9);
  canvas.stretchDraw(0, 0, 2, 2, img);
  EXPECT_EQ(canvas.version(), 7u);
}

}  // namespace
}  // namespace nav

namespace nav {
namespace {

// A window repaints only the pixels a cycle changed: the areas painted since
// the last look, narrowed to the pixels that differ from what was shown.
TEST(RasterRepaint, OnlyChangedPixelsAreReported) {
  RasterCanvas canvas(100, 80, clWhite);
  Image shown = canvas.image();
  canvas.setBrushColor(clRed);
  canvas.rectangle(10, 10, 20, 30);
  canvas.rectangle(10, 10, 20, 30);  // the same again: noted once
  std::vector<PixelArea> painted = canvas.takePainted();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(changedPixels(canvas.image(), shown, painted), (std::vector<PixelArea>{{10, 10, 20, 30}}));
  EXPECT_EQ(shown.pixels, canvas.image().pixels);

  // Painting the same pixels again changes nothing to show.
  canvas.rectangle(10, 10, 20, 30);
  EXPECT_TRUE(changedPixels(canvas.image(), shown, canvas.takePainted()).empty());
  EXPECT_TRUE(canvas.takePainted().empty());

  // A wide pen, a line and a polygon outside the image are clipped.
  canvas.setPenWidth(5);
  canvas.moveTo(90, 70);
  canvas.lineTo(200, 200);
  const TPoint tri[3] = {{-50, -50}, {5, -50}, {5, 5}};
  canvas.polygon(tri, 3);
  for (const PixelArea& a : canvas.takePainted()) {
    EXPECT_GE(a.x1, 0);
    EXPECT_GE(a.y1, 0);
    EXPECT_LE(a.x2, 100);
    EXPECT_LE(a.y2, 80);
  }
}

// A cycle paints most shapes over others (the bars in their frames, the
// attitude's disc in its square): an area within one already noted is not
// noted again, and one that holds areas already noted takes their place.
// What changed is reported all the same.
TEST(RasterRepaint, AreasWithinOthersAreNotedOnce) {
  RasterCanvas canvas(100, 80, clWhite);
  Image shown = canvas.image();
  canvas.setBrushColor(clGreen);
  canvas.rectangle(10, 10, 40, 60);
  canvas.setBrushColor(clRed);
  canvas.rectangle(15, 30, 35, 60);
  canvas.ellipse(10, 10, 40, 60);
  std::vector<PixelArea> painted = canvas.takePainted();
  EXPECT_EQ(painted, (std::vector<PixelArea>{{9, 9, 42, 62}}));
  EXPECT_EQ(changedPixels(canvas.image(), shown, painted), (std::vector<PixelArea>{{10, 10, 40, 60}}));
  EXPECT_EQ(shown.pixels, canvas.image().pixels);

  // Other calls in the places of these three: the areas they painted then
  // count only where this look's calls painted, here nowhere.
  canvas.rectangle(70, 10, 80, 20);
  canvas.rectangle(50, 50, 60, 60);
  canvas.setBrushColor(clBlue);
  canvas.rectangle(45, 5, 90, 30);  // holds the first of the two
  painted = canvas.takePainted();
  EXPECT_EQ(painted, (std::vector<PixelArea>{{49, 49, 62, 62}, {44, 4, 92, 32}}));
  EXPECT_EQ(changedPixels(canvas.image(), shown, painted),
            (std::vector<PixelArea>{{50, 50, 60, 60}, {45, 5, 90, 30}}));
  EXPECT_EQ(shown.pixels, canvas.image().pixels);
}

// A panel painted over again with the same calls shows nothing new; a call
// that differs from the one in its place at the last look (a bar shorter, a
// pen of another colour, a polygon with a corner moved, an image, which may
// have changed) has its area, now and then, compared again: a bar that
// shrank shows its frame again where it no longer reaches.
TEST(RasterRepaint, OnlyCallsThatDifferFromTheLastLookAreCompared) {
  RasterCanvas canvas(200, 100, clWhite);
  Image picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels.assign(4, toArgb(clYellow));
  const TPoint ground[4] = {{120, 80}, {120, 40}, {180, 60}, {180, 80}};
  const auto panel = [&](int barTop, TColor framePen, int corner) {
    canvas.setPenColor(framePen);
    canvas.setBrushColor(clGreen);
    canvas.rectangle(10, 10, 40, 90);  // frame
    canvas.setBrushColor(clRed);
    canvas.rectangle(10, barTop, 40, 90);  // bar
    canvas.setPenColor(clBlack);
    TPoint g[4] = {ground[0], ground[1], ground[2], ground[3]};
    g[2].y = corner;
    canvas.polygon(g, 4);
    canvas.stretchDraw(60, 10, 70, 20, picture);
  };
  Image shown = canvas.image();
  panel(50, clBlack, 60);
  changedPixels(canvas.image(), shown, canvas.takePainted());
  ASSERT_EQ(shown.pixels, canvas.image().pixels);

  panel(50, clBlack, 60);
  EXPECT_EQ(canvas.takePainted(), (std::vector<PixelArea>{{60, 10, 71, 21}})) << "the image only";

  panel(70, clBlack, 60);  // the bar shrinks: the frame shows from 50 to 70
  std::vector<PixelArea> painted = canvas.takePainted();
  EXPECT_EQ(painted, (std::vector<PixelArea>{{9, 49, 42, 92}, {60, 10, 71, 21}}));
  EXPECT_EQ(changedPixels(canvas.image(), shown, painted), (std::vector<PixelArea>{{11, 50, 39, 71}}));
  EXPECT_EQ(shown.pixels, canvas.image().pixels);

  panel(70, clBlue, 50);  // the frame's pen and a corner of the ground change
  painted = canvas.takePainted();
  EXPECT_EQ(painted, (std::vector<PixelArea>{{9, 9, 42, 92}, {119, 39, 182, 82}, {60, 10, 71, 21}}));
  EXPECT_FALSE(changedPixels(canvas.image(), shown, painted).empty());
  EXPECT_EQ(shown.pixels, canvas.image().pixels);

  // Nothing painted since: nothing changed, and the next look still compares
  // with the calls of the last one.
  EXPECT_TRUE(canvas.takePainted().empty());
  panel(70, clBlue, 50);
  EXPECT_EQ(canvas.takePainted(), (std::vector<PixelArea>{{60, 10, 71, 21}}));
}

// Over many looks at calls that change at random from one look to the next
// (moved, recoloured, added, left out, in another order), the pixels
// compared within the areas reported are all the pixels that changed: what
// a window shows after each look, repainting only those, is the picture.
// And the picture, its calls that repeat the last look's left waiting, is
// the one a canvas that nobody looks at paints call by call, after a look
// as in the middle of one.
TEST(RasterRepaint, EveryChangedPixelLiesInAnAreaReported) {
  struct Shape {
    int kind;  // 0 rectangle, 1 ellipse, 2 polygon, 3 line, 4 image
    TPoint a, b, c;
    TColor pen, brush;
    int width;
  };
  std::mt19937 random(20240613);
  const auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const TColor colours[] = {clBlack, clRed, clGreen, clBlue, clWhite, clYellow};
  const auto shape = [&] {
    return Shape{any(60) == 0 ? 4 : any(4),  // an image now and then
                 {any(140) - 10, any(100) - 10},
                 {any(140) - 10, any(100) - 10},
                 {any(140) - 10, any(100) - 10},
                 colours[any(6)],
                 colours[any(6)],
                 1 + 4 * any(2)};
  };
  Image picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {toArgb(clRed), toArgb(clBlue), toArgb(clGreen), toArgb(clBlack), toArgb(clWhite), toArgb(clRed)};

  RasterCanvas canvas(120, 80, clWhite);
  RasterCanvas unseen(120, 80, clWhite);
  Image shown = canvas.image();
  std::vector<Shape> shapes(30);
  for (Shape& s : shapes) s = shape();
  int changedLooks = 0;
  for (int look = 0; look < 300; ++look) {
    for (int k = any(4); k > 0; --k) {
      const int what = any(6);
      const size_t i = static_cast<size_t>(any(static_cast<int>(shapes.size())));
      if (what == 0) shapes[i].a.x += any(7) - 3;
      if (what == 1) shapes[i].brush = colours[any(6)];
      if (what == 2) shapes.insert(shapes.begin() + static_cast<long>(i), shape());
      if (what == 3 && shapes.size() > 5) shapes.erase(any(2) ? shapes.begin() + static_cast<long>(i) : shapes.end() - 1);
      if (what == 4) std::swap(shapes[i], shapes.back());
      if (what == 5) picture.pixels[static_cast<size_t>(any(6))] = toArgb(colours[any(6)]);
    }
    const int peek = look % 3 == 0 ? any(static_cast<int>(shapes.size())) : -1;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const Shape& s = shapes[i];
      for (RasterCanvas* c : {&canvas, &unseen}) {
        c->setPenColor(s.pen);
        c->setBrushColor(s.brush);
        c->setPenWidth(s.width);
        const TPoint corners[3] = {s.a, s.b, s.c};
        switch (s.kind) {
          case 0: c->rectangle(s.a.x, s.a.y, s.b.x, s.b.y); break;
          case 1: c->ellipse(s.a.x, s.a.y, s.b.x, s.b.y); break;
          case 2: c->polygon(corners, 3); break;
          case 3: c->moveTo(s.a.x, s.a.y); c->lineTo(s.b.x, s.b.y); break;
          default: c->stretchDraw(s.a.x, s.a.y, s.b.x, s.b.y, picture); break;
        }
      }
      if (static_cast<int>(i) == peek) {
        ASSERT_EQ(canvas.image().pixels, unseen.image().pixels) << "look " << look;
      }
    }
    const std::vector<PixelArea> painted = canvas.takePainted();
    changedLooks += !changedPixels(canvas.image(), shown, painted).empty();
    ASSERT_EQ(shown.pixels, canvas.image().pixels) << "look " << look;
    ASSERT_EQ(canvas.image().pixels, unseen.image().pixels) << "look " << look;
  }
  EXPECT_GT(changedLooks, 100);
}

}  // namespace
}  // namespace nav
