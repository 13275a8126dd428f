// The shipped world map, sample/monde4.bmp, must match the projection of the
// "View later" track: a position plotted by the handler lies over the same
// place on the map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "common/fpfault.h"
#include "common/raster.h"
#include "mapfixture.h"
#include "navmap/core/mapform.h"

namespace navmap::test {
namespace {

constexpr uint32_t kSea = 0xFF5F7387u;

struct Place {
  const char* name;
  double latitude;
  double longitude;
  bool land;
};

class WorldMapTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    map = readBmp(sourcePath("sample/monde4.bmp"));
    ASSERT_TRUE(map.has_value());
  }

  // The bitmap pixel under the track's end at this place: the stretch puts
  // bitmap pixel (u, v) at client pixel (1 + u, 1 + v).
  uint32_t pixelUnder(const Place& p) {
    RecordingCanvas canvas{kNotOnTheMap};
    TForm1 form(canvas, [](const std::string&) { return std::optional<nav::Image>(); });
    char line[100];
    std::snprintf(line, sizeof line, "%.17g %.17g 500\n", p.latitude, p.longitude);
    writeFile("carte.txt", line);
    form.Button1Click();
    const int u = canvas.penPos().x - 1;
    const int v = canvas.penPos().y - 1;
    EXPECT_TRUE(u >= 0 && u < map->width && v >= 0 && v < map->height) << p.name;
    return map->pixels[static_cast<size_t>(v) * map->width + u];
  }

  std::optional<nav::Image> map;
};

TEST_F(WorldMapTest, FillsTheMapRectangleExactly) {
  EXPECT_EQ(map->width, 1439);
  EXPECT_EQ(map->height, 602);
  std::set<uint32_t> colours(map->pixels.begin(), map->pixels.end());
  EXPECT_LE(colours.size(), 3u);
  EXPECT_TRUE(colours.count(kSea));
}

TEST_F(WorldMapTest, PlacesLieOnLandOrSeaAsTheyShould) {
  // Inland points lie one to two degrees from a coast to their west, east,
  // north or south, and sea points as far off one, so that a map shifted by a
  // few pixels either way puts some of them on the wrong side.
  const Place places[] = {
      {"Madrid", 40.4168, -3.7038, true},
      {"Denver", 39.7392, -104.9903, true},
      {"Moscow", 55.7558, 37.6173, true},
      {"Brasilia", -15.7939, -47.8828, true},
      {"Alice Springs", -23.6980, 133.8807, true},
      {"Nairobi", -1.2921, 36.8219, true},
      {"Portland", 45.5152, -122.6784, true},   // Pacific to the west
      {"Canberra", -35.2809, 149.1300, true},   // Tasman Sea to the east
      {"Cairo", 30.0444, 31.2357, true},        // Mediterranean to the north
      {"Jackson", 32.2988, -90.1848, true},     // Gulf of Mexico to the south
      // Past the antimeridian the map repeats: Chukotka left of it, Alaska right.
      {"Chukotka", 66.0, 170.0 - 360.0, true},
      {"Fairbanks", 64.8378, -147.7164 + 360.0, true},
      {"off Oregon", 45.0, -126.5, false},
      {"off Portugal", 39.5, -11.0, false},
      {"Tasman Sea", -35.0, 152.5, false},
      {"Gulf of Mexico", 26.0, -90.0, false},
      {"Bay of Bengal", 15.0, 88.0, false},
      {"mid-Pacific", 0.0, -150.0, false},
      {"North Pacific", 35.0, -140.0, false},
      {"mid-Atlantic", 30.0, -40.0, false},
      {"South Atlantic", -30.0, -15.0, false},
      {"Indian Ocean", -20.0, 80.0, false},
      {"Mediterranean", 35.0, 18.0, false},
      {"Bering Sea", 57.0, 180.0 - 360.0, false},
  };
  for (const Place& p : places) {
    EXPECT_EQ(pixelUnder(p) != kSea, p.land) << p.name;
  }
}

// The window shows the bitmap as the handlers' canvas copies it: the stretch
// into the map rectangle leaves every pixel where it was.
TEST_F(WorldMapTest, InitCopiesTheMapUnscaled) {
  nav::RasterCanvas canvas(1440, 960);
  TForm1 form(canvas, [](const std::string& name) { return readBmp(name); });
  std::filesystem::copy_file(sourcePath("sample/monde4.bmp"), "monde4.bmp");
  EXPECT_THROW(form.Button2Click(), nav::ClickError);  // no route file
  for (int v = 0; v < map->height; v += 7)
    for (int u = 0; u < map->width; ++u)
      ASSERT_EQ(canvas.pixel(1 + u, 1 + v), map->pixels[static_cast<size_t>(v) * map->width + u]);
}

}  // namespace
}  // namespace navmap::test
