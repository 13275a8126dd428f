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

}  // namespace
}  // namespace navmap
