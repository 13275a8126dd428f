#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/qt/placement.h"
#include "common/qt/qtsupport.h"
#include "navmap/app/mapwindow.h"

namespace navmap {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "test_qt";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* created = new QApplication(argc, argv);
  return *created;
}

void writeFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

// The window in a temporary working folder, error boxes recorded instead of
// shown.
class NavmapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    oldDir_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "navmap-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    oldHook_ = nav::setErrorBoxHook([this](QWidget*, const std::string& m) { errors.push_back(m); });
    window = std::make_unique<MapWindow>(nav::loadBitmap);
    window->show();
    button1 = window->findChild<QPushButton*>("Button1");
    button2 = window->findChild<QPushButton*>("Button2");
    autoView = window->findChild<QCheckBox*>("autoView");
    ASSERT_TRUE(button1 && button2 && autoView);
  }
  void TearDown() override {
    window.reset();
    nav::setErrorBoxHook(oldHook_);
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  void copySampleMap() {
    std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/monde4.bmp", "monde4.bmp");
  }
  uint32_t pixel(int x, int y) const { return window->canvas().pixel(x, y); }

  std::filesystem::path oldDir_, dir_;
  nav::ErrorBoxHook oldHook_;
  std::vector<std::string> errors;
  std::unique_ptr<MapWindow> window;
  QPushButton* button1 = nullptr;
  QPushButton* button2 = nullptr;
  QCheckBox* autoView = nullptr;
};

TEST_F(NavmapWindowTest, LayoutCaptionAndTabOrder) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Carte1"));
  // The whole drawing where the screen has room, placed off navsim's panel if it can be.
  const QRect available = window->screen()->availableGeometry();
  const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(window->size(), nav::navmapClientSize(available, scrollBar) + QSize(0, window->statusBar()->height()));
  EXPECT_EQ(window->frameGeometry().topLeft(), nav::navmapPosition(available, scrollBar));
  EXPECT_EQ(window->canvasView()->size(), QSize(1440, 604));

  EXPECT_EQ(button2->text(), QStringLiteral("init"));
  EXPECT_EQ(button2->geometry(), QRect(40, 8, 73, 34));
  EXPECT_EQ(button1->text(), QStringLiteral("View later"));
  EXPECT_EQ(button1->geometry(), QRect(40, 48, 73, 33));
  EXPECT_EQ(window->focusWidget(), button1);  // first in the tab order
  EXPECT_EQ(button1->nextInFocusChain(), button2);
  EXPECT_EQ(button2->nextInFocusChain(), autoView);

  // The automatic press: off, and clear of the two buttons.
  EXPECT_EQ(autoView->text(), QStringLiteral("suivi auto"));
  EXPECT_FALSE(autoView->isChecked());
  EXPECT_FALSE(autoView->geometry().intersects(button1->geometry()));
  EXPECT_FALSE(autoView->geometry().intersects(button2->geometry()));

  // The canvas behind the controls starts in the window colour.
  EXPECT_EQ(window->canvas().image().width, 1440);
  EXPECT_EQ(window->canvas().image().height, 960);
  EXPECT_EQ(pixel(300, 200), nav::toArgb(nav::clBtnFace));
}

TEST_F(NavmapWindowTest, InitDrawsTheShippedMapAndTheRouteAndARepaintShowsThem) {
  copySampleMap();
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  button2->click();
  EXPECT_TRUE(errors.empty());

  // The platform's reader takes the shipped bitmap, and the stretch copies it.
  const std::optional<nav::Image> map = nav::loadBitmap("monde4.bmp");
  ASSERT_TRUE(map.has_value());
  ASSERT_EQ(map->width, 1439);
  ASSERT_EQ(map->height, 602);
  EXPECT_EQ(map->pixels[0], 0xFF5F7387u);  // sea beyond the pole
  for (int v = 0; v < 602; v += 13)
    for (int u = 0; u < 1439; u += 3)
      if (std::abs(u + 1 - 300) > 20 || std::abs(v + 1 - 236) > 10) {  // away from the route
        ASSERT_EQ(pixel(1 + u, 1 + v), map->pixels[static_cast<size_t>(v) * 1439 + u]) << u << ", " << v;
      }
  EXPECT_EQ(pixel(298, 234), nav::toArgb(nav::clYellow));
  EXPECT_EQ(pixel(700, 700), nav::toArgb(nav::clBlue));
  EXPECT_EQ(window->canvas().penPos(), (nav::TPoint{301, 237}));

  // What was drawn shows in the window, behind the controls: the whole map.
  QCoreApplication::processEvents();
  const QImage shown = window->canvasView()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(1440, 604));
  EXPECT_EQ(shown.pixel(298, 234), pixel(298, 234));
  EXPECT_EQ(shown.pixel(400, 50), pixel(400, 50));
  EXPECT_EQ(shown.pixel(1439, 603), pixel(1439, 603));
  EXPECT_EQ(shown.pixel(470, 240), pixel(470, 240));
}

TEST_F(NavmapWindowTest, AFailedPressShowsTheErrorBoxAndKeepsThePicture) {
  writeFile("carte.txt", "0 0 500");
  button1->click();
  std::remove("carte.txt");
  button1->click();
  EXPECT_EQ(errors, std::vector<std::string>{"Fichier introuvable : carte.txt"});
  EXPECT_EQ(window->canvas().penPos(), (nav::TPoint{708, 395}));
  EXPECT_EQ(pixel(354, 197), nav::toArgb(nav::clBlue));
}

// "suivi auto" checked before navsim has written carte.txt waits for it,
// says so on the status line, and draws once the file is there; any other
// failure turns it off with one error box, not one per tick.
TEST_F(NavmapWindowTest, SuiviAutoWaitsForThePositionFileAndStopsOnOtherErrors) {
  auto* timer = window->findChild<QTimer*>("autoViewTimer");
  auto* status = window->findChild<QLabel*>("statusLine");
  ASSERT_TRUE(timer && status);
  EXPECT_FALSE(timer->isActive());
  autoView->setChecked(true);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 3000);
  timer->setInterval(5);
  // Runs the event loop until `done` or 5 s, then a few more ticks.
  const auto runUntil = [](const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    clock.restart();
    while (clock.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };

  runUntil([&] { return !status->text().isEmpty(); });
  EXPECT_EQ(status->text(), QStringLiteral("en attente de carte.txt"));
  EXPECT_TRUE(autoView->isChecked());
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(pixel(300, 200), nav::toArgb(nav::clBtnFace));  // nothing drawn

  writeFile("carte.txt", "0 0 500");
  runUntil([&] { return window->canvas().penPos() == nav::TPoint{708, 395}; });
  EXPECT_EQ(window->canvas().penPos(), (nav::TPoint{708, 395}));
  EXPECT_EQ(status->text(), QStringLiteral("suivi auto : 0,0000° N, 0,0000° E, 500 km/h"));
  EXPECT_TRUE(errors.empty());

  // A file that is there but cannot be used ends the following.
  writeFile("carte.txt", "0 zéro 500");
  runUntil([&] { return !errors.empty(); });
  EXPECT_EQ(errors, std::vector<std::string>{"Entrée numérique non valide : carte.txt"});
  EXPECT_FALSE(autoView->isChecked());
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(status->text().isEmpty());
}

// Where navmap opens, for screens with and without room beside navsim's
// window: at 100 % where the whole window fits beside or below navsim's, else
// scaled down into the free area, else small over the part of navsim's window
// it covers least.
TEST(NavmapPlacement, OpensWhereItCoversTheLeastOfNavsim) {
  const int sb = 15;
  const int chrome = 60;  // controls and status line
  const QSize frame = nav::kFrameAllowance;
  struct Case {
    const char* name;
    QRect available;
    nav::MapPlacement expected;
  } cases[] = {
      // Room right of navsim's window for a picture a little over a third of full size.
      {"1920x1080", {0, 0, 1920, 1080}, {{1382, 0}, {524, 220 + chrome}, true}},
      // navsim's window fills the screen: a third of full size, top right,
      // off navsim's status line, engine bars, buttons and marks.
      {"1280x720", {0, 0, 1280, 720}, {{1280 - 479 - frame.width(), 0}, {479, 201 + chrome}, true}},
      {"2560x1440", {0, 0, 2560, 1440}, {{1382, 0}, {1165, 489 + chrome}, true}},
      {"offset 1920x1080", {100, 50, 1920, 1080}, {{1482, 50}, {524, 220 + chrome}, true}},
      // The whole window at 100 %, beside or below navsim's.
      {"wide", {0, 0, 3000, 1200}, {{1382, 0}, {1440, 604 + chrome}, false}},
      {"tall", {0, 0, 1500, 1800}, {{0, 912}, {1440, 604 + chrome}, false}},
      // Too little room beside navsim's window: over its bottom right, the
      // smallest part of it, rather than its top right.
      {"1680x1050", {0, 0, 1680, 1050}, {{1680 - 491, 1050 - 201 - chrome - frame.height()}, {479, 201 + chrome}, true}},
      // navsim's window takes the whole height: top right on the tie.
      {"1600x768", {0, 0, 1600, 768}, {{1600 - 491, 0}, {479, 201 + chrome}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nav::MapPlacement p = nav::navmapPlacement(c.available, sb, chrome);
    EXPECT_EQ(p.at, c.expected.at);
    EXPECT_EQ(p.client, c.expected.client);
    EXPECT_EQ(p.fit, c.expected.fit);

    const QRect window(p.at, p.client + frame);
    EXPECT_TRUE(c.available.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                              << window.height();
    // A picture scaled to the window fills it without a margin.
    const QSize picture = p.client - QSize(0, chrome);
    EXPECT_EQ(nav::navmapPictureWithin(picture), picture);
    EXPECT_TRUE(p.fit || picture == nav::kNavmapDrawing);

    // It covers less of navsim's window than the 100 % window did in the
    // bottom right corner, and nothing where there is room beside it.
    const QRect navsim = nav::navsimFootprint(c.available, sb);
    const auto area = [](QRect r) { return static_cast<long long>(r.width()) * r.height(); };
    const QRect before(nav::navmapPosition(c.available, sb), nav::navmapClientSize(c.available, sb) + QSize(0, chrome) + frame);
    const long long covered = area(window.intersected(navsim));
    EXPECT_LE(covered, area(before.intersected(navsim)));
    if (c.available.width() - navsim.width() >= nav::navmapMinimumPicture().width() + frame.width()) {
      EXPECT_EQ(covered, 0);
    }
  }
}

// The picture sizes navmap opens with fill their room but for rounding, and
// scaling the picture to one of them gives it back, however the room rounds.
TEST(NavmapPlacement, PictureSizesFillTheirRoomAndMapOntoThemselves) {
  for (int w = 100; w <= 1500; w += 7)
    for (int h = 40; h <= 700; h += 11) {
      const QSize picture = nav::navmapPictureWithin({w, h});
      ASSERT_TRUE(picture.width() <= w && picture.height() <= h) << w << "x" << h;
      ASSERT_TRUE(picture.width() >= w - 3 || picture.height() >= h - 1) << w << "x" << h;
      ASSERT_EQ(nav::kNavmapDrawing.scaled(picture, Qt::KeepAspectRatio), picture) << w << "x" << h;
    }
  EXPECT_EQ(nav::navmapPictureWithin({0, 500}), QSize());
  EXPECT_EQ(nav::navmapPictureWithin({3000, 3000}), QSize(2999, 1258));
  EXPECT_EQ(nav::navmapMinimumPicture(), QSize(479, 201));
}

}  // namespace
}  // namespace navmap
