// Where a further window of navsim opens beside the main one: in the band
// of the screen the main window leaves free, as large as it wants within it,
// and over as little of the main window as the screen allows.

#include <gtest/gtest.h>

#include "common/qt/placement.h"

namespace nav {
namespace {

TEST(PlaceBeside, TheLargestFreeBandOrTheLeastCover) {
  const QSize wanted(1300, 800), least(600, 400);
  struct Case {
    const char* what;
    QRect screen, main;
    QRect expected;
  } cases[] = {
      {"1920x1080, main window at the top left: right of it, as wide as the band", QRect(0, 0, 1920, 1080),
       QRect(0, 0, 880, 900), QRect(880, 0, 1040, 800)},
      {"a wide screen: the whole wanted size, right of the main window", QRect(0, 0, 2560, 1440),
       QRect(0, 0, 880, 900), QRect(880, 0, 1300, 800)},
      {"main window at the right: left of it, against it", QRect(0, 0, 1920, 1080), QRect(1040, 0, 880, 900),
       QRect(0, 0, 1040, 800)},
      {"a tall screen: below the main window", QRect(0, 0, 1080, 1920), QRect(0, 0, 880, 900),
       QRect(0, 900, 1080, 800)},
      {"main window at the bottom: above it, against it", QRect(0, 0, 1080, 1920), QRect(0, 1020, 880, 900),
       QRect(0, 220, 1080, 800)},
      {"a screen with an offset (a panel at the top)", QRect(0, 30, 1920, 1050), QRect(0, 30, 880, 900),
       QRect(880, 30, 1040, 800)},
      {"no band holds the least size: over the main window's edge where that covers least",
       QRect(0, 0, 1920, 1080), QRect(0, 0, 1370, 885), QRect(1320, 0, 600, 800)},
      {"a small screen: right covers 200 x 700 of it, below 880 x 300", QRect(0, 0, 1280, 800),
       QRect(0, 0, 880, 700), QRect(680, 0, 600, 800)},
      {"a wide, low main window: below covers less", QRect(0, 0, 1920, 1080), QRect(0, 0, 1800, 500),
       QRect(0, 500, 1300, 580)},
      {"a screen smaller than the least size", QRect(0, 0, 500, 300), QRect(0, 0, 400, 250),
       QRect(0, 0, 500, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect placed = placeBeside(c.screen, c.main, wanted, least);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.screen.contains(placed));
  }
}

}  // namespace
}  // namespace nav
