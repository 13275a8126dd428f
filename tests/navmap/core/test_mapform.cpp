#include "navmap/core/mapform.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/raster.h"
#include "mapfixture.h"

namespace navmap::test {
namespace {

using nav::TPoint;

constexpr int kMapWidth = 1439;
constexpr int kMapHeight = 602;

// A route file: each row is ten values, north and east first.
std::string routeRow(const std::string& north, const std::string& east) {
  return north + " " + east + " 100 0 0 0 0 0 0 0\n";
}

// The handlers on a recording canvas, in a folder of their own, with a
// bitmap loader that hands out a plain map of the right size.
class MapFormTest : public TempDirTest {
 protected:
  MapFormTest()
      : form(canvas, [this](const std::string& name) -> std::optional<nav::Image> {
          loaded.push_back(name);
          if (!mapPresent) return std::nullopt;
          return nav::Image{kMapWidth, kMapHeight,
                            std::vector<uint32_t>(size_t{kMapWidth} * kMapHeight, 0xFF808080u)};
        }) {}

  // Runs a handler; the message of the error that ended it, or "".
  std::string press(void (TForm1::*handler)()) {
    try {
      (form.*handler)();
    } catch (const nav::ClickError& e) {
      return e.what();
    }
    return "";
  }
  std::string view() { return press(&TForm1::Button1Click); }
  std::string init() { return press(&TForm1::Button2Click); }

  std::vector<DrawCall> lines() const {
    std::vector<DrawCall> l;
    for (const DrawCall& c : canvas.calls)
      if (c.kind == DrawCall::Line) l.push_back(c);
    return l;
  }

  RecordingCanvas canvas{kNotOnTheMap};
  bool mapPresent = true;
  std::vector<std::string> loaded;
  TForm1 form;
};

// ---- "View later" ----

struct ViewCase {
  const char* name;
  const char* carte;
  TPoint end;
  nav::TColor colour;
};

class ViewLaterTest : public MapFormTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewLaterTest, DrawsOneSegmentFromTheStartColouredBySpeed) {
  const ViewCase& c = GetParam();
  writeFile("carte.txt", c.carte);
  ASSERT_EQ(view(), "");
  ASSERT_EQ(canvas.calls.size(), 1u);
  const DrawCall& line = canvas.calls[0];
  EXPECT_EQ(line.kind, DrawCall::Line);
  EXPECT_EQ(line.from, (TPoint{0, 0}));  // a new window's pen position
  EXPECT_EQ(line.to, c.end);
  EXPECT_EQ(line.pen, c.colour);
  EXPECT_EQ(line.width, 5);
  EXPECT_EQ(canvas.penPos(), c.end);
  EXPECT_EQ(form.echelle, 2.9444791016843418e-05);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ViewLaterTest,
    ::testing::Values(
        ViewCase{"EmptyFileIsZeroZeroAtRest", "", {708, 395}, nav::clLightGreen},
        ViewCase{"BasePoint", "47.33 -121.89 500\n", {301, 237}, nav::clBlue},
        ViewCase{"ValuesOnSeveralLines", "\n47.33\r\n  -121.89\t\n500", {301, 237}, nav::clBlue},
        ViewCase{"OnlyTheFirstLineIsRead", "47.33 -121.89 500 7\n10 10 10\n", {301, 237}, nav::clBlue},
        ViewCase{"At29000Red", "0 0 29000", {708, 395}, nav::clRed},
        ViewCase{"Below29000Fuchsia", "0 0 28999.9", {708, 395}, nav::clFuchsia},
        ViewCase{"At1083Fuchsia", "0 0 1083", {708, 395}, nav::clFuchsia},
        ViewCase{"Below1083Blue", "0 0 1082.99", {708, 395}, nav::clBlue},
        ViewCase{"At18Blue", "0 0 18", {708, 395}, nav::clBlue},
        ViewCase{"Below18LightGreen", "0 0 17.99", {708, 395}, nav::clLightGreen},
        ViewCase{"SouthEast", "-33.87 151.21 800", {1213, 508}, nav::clBlue},
        // Positions whose formulas, evaluated in their written order, give
        // exactly 400.5, 300.5 and 401.5, 301.5: halves go to the even neighbour.
        ViewCase{"HalvesDown", "28.315268746192022 -92.09235718769618 500", {400, 300}, nav::clBlue},
        ViewCase{"HalvesUp", "28.015781405744228 -91.792869847248397 500", {402, 302}, nav::clBlue}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(MapFormTest, EachViewLaterStartsWhereThePreviousEnded) {
  writeFile("carte.txt", "47.33 -121.89 500\n");
  ASSERT_EQ(view(), "");
  writeFile("carte.txt", "0 0 0\n");
  ASSERT_EQ(view(), "");
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[1].from, (TPoint{301, 237}));
  EXPECT_EQ(canvas.calls[1].to, (TPoint{708, 395}));
  EXPECT_EQ(form.coord[1], 0);
  EXPECT_EQ(form.coord[3], 0);
}

// ---- "init" ----

TEST_F(MapFormTest, InitPaintsBackgroundMapAndRouteAndLeavesThePenAtTheBase) {
  writeFile("cheminspatial.txt", routeRow("0", "0") + routeRow("100000", "100000"));
  ASSERT_EQ(init(), "");

  ASSERT_GE(canvas.calls.size(), 2u);
  const DrawCall& background = canvas.calls[0];
  EXPECT_EQ(background.kind, DrawCall::Rectangle);
  EXPECT_EQ(background.from, (TPoint{1, 1}));
  EXPECT_EQ(background.to, (TPoint{1440, 960}));
  EXPECT_EQ(background.pen, nav::clBlack);  // a new window's pen
  EXPECT_EQ(background.width, 1);
  EXPECT_EQ(background.brush, nav::clBlue);
  const DrawCall& map = canvas.calls[1];
  EXPECT_EQ(map.kind, DrawCall::Stretch);
  EXPECT_EQ(map.from, (TPoint{1, 1}));
  EXPECT_EQ(map.to, (TPoint{1440, 603}));
  EXPECT_EQ(canvas.stretchedSize, (TPoint{kMapWidth, kMapHeight}));
  EXPECT_EQ(loaded, std::vector<std::string>{"monde4.bmp"});

  // Seven legs from (299, 235); the rows past the end of the file are zeros.
  const std::vector<DrawCall> legs = lines();
  ASSERT_EQ(legs.size(), 7u);
  EXPECT_EQ(legs[0].from, (TPoint{299, 235}));
  const std::vector<TPoint> expected = {{301, 237}, {305, 234}, {301, 237}, {301, 237},
                                        {301, 237}, {301, 237}, {301, 237}};
  EXPECT_EQ(canvas.lineEnds(), expected);
  for (const DrawCall& leg : legs) {
    EXPECT_EQ(leg.pen, nav::clYellow);
    EXPECT_EQ(leg.width, 5);
  }
  EXPECT_EQ(canvas.penPos(), (TPoint{301, 237}));
  EXPECT_EQ(form.echelle, 2.9445525777311974e-05);

  // The track continues from the base point.
  writeFile("carte.txt", "");
  ASSERT_EQ(view(), "");
  EXPECT_EQ(canvas.calls.back().from, (TPoint{301, 237}));
  EXPECT_EQ(canvas.calls.back().to, (TPoint{708, 395}));
}

// ---- The route's projection over the whole map ----

// Vertices far from the base point, where every constant of the projection
// (scale, the two latitudes of the mean cosine, pi, the offsets) moves a
// pixel.
TEST_F(MapFormTest, RouteVerticesFarFromTheBasePoint) {
  writeFile("cheminspatial.txt", routeRow("0", "0") + routeRow("2000000", "0") + routeRow("0", "3000000") +
                                     routeRow("-4000000", "-9000000") + routeRow("15000000", "30000000") +
                                     routeRow("-30000000", "-60000000") + routeRow("123456.5", "-654321.25"));
  ASSERT_EQ(init(), "");
  EXPECT_EQ(lines().front().from, (TPoint{299, 235}));
  const std::vector<TPoint> expected = {{301, 237}, {301, 178},   {427, 237},  {-78, 355},
                                        {1564, -205}, {-2225, 1120}, {273, 233}};
  EXPECT_EQ(canvas.lineEnds(), expected);
}

// A waypoint and the vehicle standing on it share a pixel. The route gives a
// waypoint in metres from the base point (47.33 N, 121.89 W), read as map
// units: 113400 to a degree of latitude, and to a degree of longitude that
// many times the mean cosine of the route's projection.
TEST_F(MapFormTest, AWaypointAndAPositionAtTheSamePlaceShareAPixel) {
  const double meanCos = (std::cos(47.33 * 3.1416 / 180) + std::cos(43.87 * 3.1416 / 180)) / 2;
  const struct {
    const char* name;
    double latitude, longitude;
  } places[] = {
      {"base point", 47.33, -121.89},
      {"a degree north-east", 48.33, -120.89},
      {"Denver", 39.7392, -104.9903},
      {"ten south, forty west", 37.33, -161.89},
      {"Madrid", 40.4168, -3.7038},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    char row[200];
    std::snprintf(row, sizeof row, "%.17g %.17g 100 0 0 0 0 0 0 0\n", (p.latitude - 47.33) * 113400,
                  (p.longitude + 121.89) * 113400 * meanCos);
    writeFile("cheminspatial.txt", row);
    canvas.calls.clear();
    ASSERT_EQ(init(), "");
    const TPoint waypoint = canvas.lineEnds().front();

    char carte[100];
    std::snprintf(carte, sizeof carte, "%.17g %.17g 500\n", p.latitude, p.longitude);
    writeFile("carte.txt", carte);
    ASSERT_EQ(view(), "");
    EXPECT_EQ(canvas.penPos(), waypoint);
  }
}

TEST_F(MapFormTest, InitOutlinesWithWhateverPenTheCanvasHolds) {
  writeFile("carte.txt", "0 0 500");
  ASSERT_EQ(view(), "");
  writeFile("cheminspatial.txt", "");
  ASSERT_EQ(init(), "");
  const DrawCall& background = canvas.calls[1];
  ASSERT_EQ(background.kind, DrawCall::Rectangle);
  EXPECT_EQ(background.pen, nav::clBlue);
  EXPECT_EQ(background.width, 5);
}

// Lines of eight values: row 1 takes line 1 and two values of line 2, whose
// rest is skipped; so only the odd lines' first two values are drawn.
TEST_F(MapFormTest, RouteRowsOfEightValuesUseOnlyTheOddLines) {
  std::string plan;
  for (int line = 1; line <= 14; ++line) {
    const char* ne = line % 2 == 0 ? "900000 900000" : (line / 2) % 2 == 0 ? "0 0" : "100000 100000";
    plan += std::string(ne) + " 1 2 3 4 5 6\n";
  }
  writeFile("cheminspatial.txt", plan);
  ASSERT_EQ(init(), "");
  const std::vector<TPoint> expected = {{301, 237}, {305, 234}, {301, 237}, {305, 234},
                                        {301, 237}, {305, 234}, {301, 237}};
  EXPECT_EQ(canvas.lineEnds(), expected);
}

// ---- Failures ----

TEST_F(MapFormTest, ViewLaterWithoutPositionFileDrawsNothingAndKeepsThePen) {
  writeFile("carte.txt", "0 0 500");
  ASSERT_EQ(view(), "");
  std::remove("carte.txt");
  EXPECT_EQ(view(), "Fichier introuvable : carte.txt");
  EXPECT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.penPos(), (TPoint{708, 395}));
  EXPECT_EQ(canvas.penColor(), nav::clRed);
  EXPECT_EQ(canvas.penWidth(), 5);
}

TEST_F(MapFormTest, ViewLaterWithANonNumberDrawsNothing) {
  for (const char* carte : {"47.33 -121,89 500", "47.33 abc 500", "1e999 0 0"}) {
    writeFile("carte.txt", carte);
    EXPECT_EQ(view(), "Entrée numérique non valide : carte.txt") << carte;
  }
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(canvas.penPos(), (TPoint{0, 0}));
  EXPECT_EQ(canvas.penColor(), nav::clRed);
}

TEST_F(MapFormTest, InitWithoutBitmapPaintsOnlyTheBackground) {
  mapPresent = false;
  writeFile("cheminspatial.txt", routeRow("0", "0"));
  canvas.moveTo(17, 19);
  EXPECT_EQ(init(), "Impossible d'ouvrir le fichier monde4.bmp");
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].kind, DrawCall::Rectangle);
  EXPECT_EQ(canvas.penPos(), (TPoint{17, 19}));
}

TEST_F(MapFormTest, InitWithoutRouteDrawsTheMapAndStopsAtTheRouteStart) {
  EXPECT_EQ(init(), "Fichier introuvable : cheminspatial.txt");
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[1].kind, DrawCall::Stretch);
  EXPECT_EQ(canvas.penPos(), (TPoint{299, 235}));  // no move to the base point
  EXPECT_EQ(canvas.penColor(), nav::clYellow);
}

TEST_F(MapFormTest, InitWithANonNumberInRowThreeDrawsTwoLegs) {
  writeFile("cheminspatial.txt", routeRow("0", "0") + routeRow("100000", "100000") + routeRow("0", "0,5"));
  EXPECT_EQ(init(), "Entrée numérique non valide : cheminspatial.txt");
  EXPECT_EQ(canvas.lineEnds(), (std::vector<TPoint>{{301, 237}, {305, 234}}));
  EXPECT_EQ(canvas.penPos(), (TPoint{305, 234}));
}

// A position whose pixel lies outside the 32-bit range is an invalid
// operation, reported before anything of that step is drawn (also where the
// arithmetic overflows on the way).
// The first faulting operation names the error: a position that overflows on
// its way to pixels is the overflow, one that only leaves the integer range
// at the rounding is the invalid operation.
TEST_F(MapFormTest, PixelOutsideTheIntegerRangeIsAnInvalidOperation) {
  const struct {
    const char* carte;
    const char* error;
  } cases[] = {
      {"1e300 0 0", "Opération en virgule flottante incorrecte"},
      {"0 -1e300 0", "Opération en virgule flottante incorrecte"},
      {"0 1e308 0", "Débordement en virgule flottante"},
      {"-1e308 0 0", "Débordement en virgule flottante"},
  };
  for (const auto& c : cases) {
    writeFile("carte.txt", c.carte);
    EXPECT_EQ(view(), c.error) << c.carte;
  }
  EXPECT_TRUE(canvas.calls.empty());

  writeFile("cheminspatial.txt", routeRow("0", "0") + routeRow("1e300", "0"));
  EXPECT_EQ(init(), "Opération en virgule flottante incorrecte");
  EXPECT_EQ(canvas.lineEnds(), (std::vector<TPoint>{{301, 237}}));
  EXPECT_EQ(canvas.penPos(), (TPoint{301, 237}));
}

// Fault flags left over from before the click, or raised by the bitmap
// loader, are not the click's own faults.
TEST_F(MapFormTest, OnlyTheClicksOwnArithmeticCounts) {
  writeFile("carte.txt", "0 0 0");
  std::feraiseexcept(FE_INVALID | FE_OVERFLOW);
  EXPECT_EQ(view(), "");

  TForm1 noisy(canvas, [](const std::string&) -> std::optional<nav::Image> {
    std::feraiseexcept(FE_DIVBYZERO | FE_INVALID);
    return nav::Image{2, 2, std::vector<uint32_t>(4, 0xFF000000u)};
  });
  writeFile("cheminspatial.txt", routeRow("0", "0"));
  EXPECT_NO_THROW(noisy.Button2Click());
}

// ---- Pixels on an off-screen canvas ----

class MapRasterTest : public TempDirTest {
 protected:
  static nav::Image patternMap() {
    nav::Image map{kMapWidth, kMapHeight, std::vector<uint32_t>(size_t{kMapWidth} * kMapHeight)};
    for (int v = 0; v < kMapHeight; ++v)
      for (int u = 0; u < kMapWidth; ++u)
        map.pixels[size_t{static_cast<size_t>(v)} * kMapWidth + u] = 0xFF000000u | (u * 2654435761u ^ v * 40503u);
    return map;
  }

  nav::RasterCanvas canvas{1440, 960, nav::clBtnFace};
  nav::Image map = patternMap();
  TForm1 form{canvas, [this](const std::string&) -> std::optional<nav::Image> { return map; }};
};

TEST_F(MapRasterTest, TheMapIsCopiedPixelForPixelOverTheBackground) {
  EXPECT_THROW(form.Button2Click(), nav::ClickError);  // no route file: map only
  for (int v = 0; v < kMapHeight; ++v)
    for (int u = 0; u < kMapWidth; ++u)
      ASSERT_EQ(canvas.pixel(1 + u, 1 + v), map.pixels[size_t{static_cast<size_t>(v)} * kMapWidth + u])
          << "bitmap pixel (" << u << ", " << v << ")";
  EXPECT_EQ(canvas.pixel(0, 0), nav::toArgb(nav::clBtnFace));
  EXPECT_EQ(canvas.pixel(1, 700), nav::toArgb(nav::clBlack));     // outline
  EXPECT_EQ(canvas.pixel(1439, 700), nav::toArgb(nav::clBlack));  // outline
  EXPECT_EQ(canvas.pixel(700, 700), nav::toArgb(nav::clBlue));    // fill
}

TEST_F(MapRasterTest, TrackAndRouteCarryTheirColours) {
  writeFile("cheminspatial.txt", routeRow("0", "0"));
  form.Button2Click();
  writeFile("carte.txt", "0 0 500");
  form.Button1Click();  // (301, 237) -> (708, 395), blue
  writeFile("carte.txt", "-30 60 30000");
  form.Button1Click();  // -> (908, 495), red
  writeFile("carte.txt", "-30 90 20000");
  form.Button1Click();  // -> (1009, 495), fuchsia
  writeFile("carte.txt", "-30 90 0");
  form.Button1Click();  // a dot at (1009, 495), light green

  EXPECT_EQ(canvas.pixel(298, 234), nav::toArgb(nav::clYellow));
  EXPECT_EQ(canvas.pixel(504, 316), nav::toArgb(nav::clBlue));
  EXPECT_EQ(canvas.pixel(808, 445), nav::toArgb(nav::clRed));
  EXPECT_EQ(canvas.pixel(958, 497), nav::toArgb(nav::clFuchsia));
  EXPECT_EQ(canvas.penPos(), (TPoint{1009, 495}));
}

}  // namespace
}  // namespace navmap::test
