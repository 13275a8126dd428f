#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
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

#include "common/localereal.h"
#include "navmap/app/followinset.h"
#include "common/qt/placement.h"
#include "common/qt/qtsupport.h"
#include "navmap/app/mapview.h"
#include "navmap/app/mapwindow.h"
#include "scratchdir.h"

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
  }

  void copySampleMap() {
    std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/monde4.bmp", "monde4.bmp");
  }
  uint32_t pixel(int x, int y) const { return window->canvas().pixel(x, y); }

  nav::testing::ScratchDir dir_;
  nav::ErrorBoxHook oldHook_;
  std::vector<std::string> errors;
  std::unique_ptr<MapWindow> window;
  QPushButton* button1 = nullptr;
  QPushButton* button2 = nullptr;
  QCheckBox* autoView = nullptr;
};

TEST_F(NavmapWindowTest, LayoutCaptionTooltipsAndTabOrder) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Carte1"));
  // Opened as navmapPlacement says for this screen, the picture filling the
  // area under the controls.
  auto* controls = window->findChild<QWidget*>("controls");
  ASSERT_NE(controls, nullptr);
  const QRect available = window->screen()->availableGeometry();
  const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int chrome = controls->height() + window->statusBar()->height();
  const nav::MapPlacement place = nav::navmapPlacement(available, scrollBar, chrome);
  EXPECT_EQ(window->size(), place.client);
  EXPECT_EQ(window->frameGeometry().topLeft(), place.at);
  EXPECT_EQ(window->fitView(), place.fit);
  EXPECT_EQ(window->mapView()->pictureRect(), window->mapView()->rect());
  // The row of controls fits the smallest window navmap opens with.
  EXPECT_LE(controls->minimumSizeHint().width(), nav::navmapMinimumPicture().width());

  EXPECT_EQ(button2->text(), QStringLiteral("init"));
  EXPECT_EQ(button2->size(), QSize(73, 34));
  EXPECT_EQ(button1->text(), QStringLiteral("View later"));
  EXPECT_EQ(button1->size(), QSize(73, 33));
  auto* fit = window->findChild<QRadioButton*>("fitView");
  auto* fullSize = window->findChild<QRadioButton*>("fullSizeView");
  ASSERT_TRUE(fit && fullSize);
  EXPECT_EQ(fit->text(), QStringLiteral("ajuster"));
  EXPECT_EQ(fullSize->text(), QStringLiteral("100 %"));
  EXPECT_EQ(fit->isChecked(), place.fit);
  EXPECT_NE(fullSize->isChecked(), place.fit);
  EXPECT_EQ(window->focusWidget(), button1);  // first in the tab order
  EXPECT_EQ(button1->nextInFocusChain(), button2);
  EXPECT_EQ(button2->nextInFocusChain(), autoView);
  EXPECT_EQ(autoView->nextInFocusChain(), fit);
  EXPECT_EQ(fit->nextInFocusChain(), fullSize);
  const QList<QAbstractButton*> all = window->findChildren<QAbstractButton*>();
  EXPECT_EQ(all.size(), 5);
  for (QAbstractButton* b : all) {
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    EXPECT_EQ(b->parentWidget(), controls) << b->objectName().toStdString();
  }

  // The automatic press: off.
  EXPECT_EQ(autoView->text(), QStringLiteral("suivi auto"));
  EXPECT_FALSE(autoView->isChecked());

  // The canvas behind the picture starts in the window colour.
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

  // What was drawn shows in the window at 100 %: the whole map.
  window->setFitView(false);
  QCoreApplication::processEvents();
  const QImage shown = window->mapView()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(1440, 604));
  EXPECT_EQ(shown.pixel(298, 234), pixel(298, 234));
  EXPECT_EQ(shown.pixel(400, 50), pixel(400, 50));
  EXPECT_EQ(shown.pixel(1439, 603), pixel(1439, 603));
  EXPECT_EQ(shown.pixel(470, 240), pixel(470, 240));
}

// A picture of four quadrants, red and green above, blue and yellow below,
// drawn straight on the window's canvas.
void paintQuadrants(MapWindow& window) {
  nav::Canvas& canvas = window.form().canvas();
  const struct {
    int x1, y1, x2, y2;
    nav::TColor colour;
  } quadrants[] = {{0, 0, 720, 302, nav::clRed},
                   {720, 0, 1440, 302, nav::clGreen},
                   {0, 302, 720, 604, nav::clBlue},
                   {720, 302, 1440, 604, nav::clYellow}};
  canvas.setPenWidth(1);
  for (const auto& q : quadrants) {
    canvas.setPenColor(q.colour);
    canvas.setBrushColor(q.colour);
    canvas.rectangle(q.x1, q.y1, q.x2, q.y2);
  }
  window.mapView()->imageChanged();
}

// Sizes the window so that the picture's area is `area`.
void resizePictureArea(MapWindow& window, QSize area) {
  const QSize chrome = window.size() - window.drawingArea()->viewport()->size();
  window.resize(QSize(area.width(), area.height() + chrome.height()));
  QCoreApplication::processEvents();
  ASSERT_EQ(window.drawingArea()->viewport()->size(), area);
}

// "ajuster" shows the whole picture scaled to the window, aspect kept and
// centred; "100 %" pixel for pixel with scroll bars. The canvas, which
// snapshots and batch mode save, is the same either way.
TEST_F(NavmapWindowTest, FitScalesTheWholePictureAndFullSizeShowsItPixelForPixel) {
  paintQuadrants(*window);
  const std::vector<uint32_t> drawn = window->canvas().image().pixels;
  const uint32_t red = nav::toArgb(nav::clRed), green = nav::toArgb(nav::clGreen), blue = nav::toArgb(nav::clBlue),
                 yellow = nav::toArgb(nav::clYellow), face = nav::toArgb(nav::clBtnFace);

  const struct {
    const char* name;
    QSize area;
    QRect picture;  // where the picture shows
  } cases[] = {
      {"half size", {720, 302}, {0, 0, 720, 302}},
      {"taller: bands above and below", {720, 402}, {0, 50, 720, 302}},
      {"wider: bands left and right", {920, 302}, {100, 0, 720, 302}},
      {"larger than 100 %", {1800, 755}, {0, 0, 1800, 755}},
  };
  window->setFitView(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resizePictureArea(*window, c.area);
    EXPECT_EQ(window->mapView()->pictureRect(), c.picture);
    const QImage shown = window->mapView()->grab().toImage();
    ASSERT_EQ(shown.size(), c.area);
    const QRect& p = c.picture;
    const auto at = [&](double fx, double fy) {
      return shown.pixel(p.x() + static_cast<int>(fx * p.width()), p.y() + static_cast<int>(fy * p.height()));
    };
    EXPECT_EQ(at(0.25, 0.25), red);
    EXPECT_EQ(at(0.75, 0.25), green);
    EXPECT_EQ(at(0.25, 0.75), blue);
    EXPECT_EQ(at(0.75, 0.75), yellow);
    if (p.top() > 0) {
      EXPECT_EQ(shown.pixel(p.center().x(), p.top() / 2), face);
    }
    if (p.left() > 0) {
      EXPECT_EQ(shown.pixel(p.left() / 2, p.center().y()), face);
    }
    EXPECT_FALSE(window->drawingArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window->drawingArea()->verticalScrollBar()->isVisible());
  }

  window->findChild<QRadioButton*>("fullSizeView")->click();
  EXPECT_FALSE(window->fitView());
  EXPECT_TRUE(window->findChild<QRadioButton*>("fullSizeView")->isChecked());
  window->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->mapView()->size(), QSize(1440, 604));
  EXPECT_TRUE(window->drawingArea()->horizontalScrollBar()->isVisible());
  const QImage shown = window->mapView()->grab().toImage();
  for (const QPoint p : {QPoint(0, 0), QPoint(719, 301), QPoint(720, 301), QPoint(719, 302), QPoint(1439, 603)})
    EXPECT_EQ(shown.pixel(p), pixel(p.x(), p.y())) << p.x() << "," << p.y();

  window->findChild<QRadioButton*>("fitView")->click();
  EXPECT_TRUE(window->fitView());
  EXPECT_EQ(window->mapView()->size(), window->drawingArea()->viewport()->size());
  EXPECT_EQ(window->canvas().image().pixels, drawn);
}

// The buttons, the check box and the scale stay in view however the picture
// is scrolled or scaled, even in the smallest window navmap opens with.
TEST_F(NavmapWindowTest, ControlsStayInViewWhateverTheScrollOrScale) {
  const QList<QAbstractButton*> controls = window->findChildren<QAbstractButton*>();
  ASSERT_EQ(controls.size(), 5);
  for (const bool fit : {false, true}) {
    window->setFitView(fit);
    for (const QSize area : {nav::navmapMinimumPicture(), QSize(1440, 604), QSize(300, 150)}) {
      window->resize(area + QSize(0, window->size().height() - window->drawingArea()->viewport()->height()));
      QCoreApplication::processEvents();
      for (QScrollBar* bar : {window->drawingArea()->horizontalScrollBar(), window->drawingArea()->verticalScrollBar()})
        bar->setValue(bar->maximum());
      QCoreApplication::processEvents();
      for (QAbstractButton* b : controls) {
        SCOPED_TRACE(b->objectName().toStdString() + (fit ? " ajuster " : " 100 % ") + std::to_string(area.width()));
        EXPECT_TRUE(b->isVisible());
        const QRect inWindow(b->mapTo(window.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(window->rect().contains(inWindow));
        EXPECT_FALSE(window->drawingArea()->geometry().intersects(
            QRect(b->mapTo(window->centralWidget(), QPoint(0, 0)), b->size())));
      }
    }
  }
}

TEST(NavmapFitRect, ThePictureScaledToFitIsCentred) {
  const QSize picture(1440, 604);
  const struct {
    QSize area;
    QRect expected;
  } cases[] = {
      {{1440, 604}, {0, 0, 1440, 604}},
      {{720, 302}, {0, 0, 720, 302}},
      {{720, 402}, {0, 50, 720, 302}},
      {{920, 302}, {100, 0, 720, 302}},
      {{2880, 2000}, {0, 396, 2880, 1208}},
      {{0, 302}, {}},
      {{720, 0}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitRect(picture, c.area), c.expected) << c.area.width() << "x" << c.area.height();
  EXPECT_EQ(fitRect(QSize(), QSize(720, 302)), QRect());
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
  // In the user's decimal separator, as navsim's windows write numbers.
  const QChar sep = QLatin1Char(nav::localeDecimalSeparator());
  EXPECT_EQ(status->text(), QStringLiteral("suivi auto : 0") + sep + QStringLiteral("0000° N, 0") + sep +
                                QStringLiteral("0000° E, 500 km/h"));
  EXPECT_TRUE(errors.empty());

  // The vehicle is seen moving: marked over the map where its track hides,
  // and in the close-up, where 300 m north is tens of pixels up. The mark
  // is the view's: the canvas, the batch pictures' pixels, has none.
  FollowInset* inset = window->followInset();
  ASSERT_TRUE(inset->isVisible());
  ASSERT_TRUE(window->mapView()->vehicleAt().has_value());
  const QPointF before = inset->vehicleAt();
  const std::vector<uint32_t> canvasBefore = window->canvas().image().pixels;
  writeFile("carte.txt", "0.0027 0 500");  // some 300 m north
  runUntil([&] { return inset->positions().size() >= 2 && inset->positions().back().latitude > 0; });
  const QPointF after = inset->vehicleAt();
  EXPECT_LT(after.y(), before.y() - 30) << "the vehicle moves up in the close-up";
  EXPECT_NEAR(after.x(), before.x(), 1);
  EXPECT_EQ(window->canvas().image().pixels.size(), canvasBefore.size());
  EXPECT_EQ(scaleBarMetres(1000), 200);
  EXPECT_EQ(scaleBarMetres(40), 10);
  EXPECT_EQ(scaleBarMetres(30000), 5000);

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
      {"tall", {0, 0, 1500, 1800}, {{0, 929}, {1440, 604 + chrome}, false}},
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
