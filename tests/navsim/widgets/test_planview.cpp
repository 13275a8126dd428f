// The plan view drawn off-screen: the sample plan flown through the test host,
// with chosen pixels checked (a waypoint, the capture circles, the track in
// its speed band's colour, the vehicle pointing along its heading), and the
// view's zoom, pan and fit.

#include "navsim/widgets/planview.h"

#include <QApplication>
#include <QImage>
#include <QLineF>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/fpfault.h"
#include "common/speedband.h"
#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/core/form.h"
#include "qtfixture.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

constexpr double kPi = 3.14159265358979323846;

using testing::ensureApplication;

bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isDark(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
// Grey within `tol` of the capture circles' colour.
bool isCaptureGrey(QRgb c, int tol = 40) {
  const QColor g = FlightColours::capture;
  return std::abs(qRed(c) - g.red()) <= tol && std::abs(qGreen(c) - g.green()) <= tol &&
         std::abs(qBlue(c) - g.blue()) <= tol;
}

// The sample plan flown for 180 s by the start run, shown in a 400 × 400 view.
struct PlanViewFlight : ::testing::Test {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  FlightViewModel model;
  PlanView view;
  QImage image;

  static void SetUpTestSuite() { ensureApplication(); }
  PlanViewFlight() : view((ensureApplication(), nullptr)) {
    host.keepConsole = false;
    f.host = &host;
    f.observer = &model;
    testing::loadSample(f, "500");
    host.closeAfter = 900;
    nav::fpClear();
    f.Button1Click();
    view.resize(400, 400);
    view.setScene(planSceneOf(model));
    image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRgb at(QPointF p) const { return image.pixel(qRound(p.x()), qRound(p.y())); }
};

TEST_F(PlanViewFlight, DrawsWaypointsCapturesTrackAndVehicle) {
  const PlanScene& scene = view.scene();
  ASSERT_EQ(scene.waypoints.size(), 5u);
  ASSERT_EQ(scene.captures.size(), 3u);
  ASSERT_EQ(scene.track.size(), 900u);
  ASSERT_TRUE(scene.vehicle);
  EXPECT_EQ(scene.currentLeg, f.ivoy);

  // Waypoint 2, at (3000 east, 3000 north): a dark dot.
  const QPointF wp2 = view.toWidget(3000, 3000);
  EXPECT_TRUE(isDark(at(wp2))) << std::hex << at(wp2);
  // Its capture circle (400 m): dashed, so most of its points are grey and
  // the inside halfway to the rim is the ground.
  int onRim = 0;
  for (int k = 0; k < 72; ++k) {
    const double a = k * 2 * kPi / 72;
    bool hit = false;
    for (double dr : {-1.0, 0.0, 1.0}) {
      const double r = 400 / view.metresPerPixel() + dr;
      hit = hit || isCaptureGrey(at(wp2 + QPointF(r * std::sin(a), -r * std::cos(a))));
    }
    onRim += hit;
  }
  EXPECT_GT(onRim, 36) << "of 72 points on the rim";
  EXPECT_EQ(at(wp2 + QPointF(0, 200 / view.metresPerPixel())), FlightColours::ground.rgb());

  // The track: a point away from the waypoints, the circles and the vehicle
  // in its speed band's colour.
  const QPointF vehicle = view.toWidget(scene.vehicle->east, scene.vehicle->north);
  bool checked = false;
  for (const auto& t : scene.track) {
    const QPointF p = view.toWidget(t.east, t.north);
    bool clear = QLineF(p, vehicle).length() > 20;
    for (const auto& w : scene.waypoints) clear = clear && QLineF(p, view.toWidget(w.east, w.north)).length() > 20;
    for (const auto& c : scene.captures)
      clear = clear && std::fabs(QLineF(p, view.toWidget(c.east, c.north)).length() - c.radius / view.metresPerPixel()) > 5;
    if (!clear) continue;
    const QColor want = QColor::fromRgb(nav::toArgb(nav::speedBandColour(t.speed)));
    const QRgb got = at(p);
    EXPECT_LE(std::abs(qRed(got) - want.red()) + std::abs(qGreen(got) - want.green()) + std::abs(qBlue(got) - want.blue()),
              90)
        << std::hex << got << " at " << t.east << " " << t.north;
    checked = true;
    break;
  }
  EXPECT_TRUE(checked) << "no track point clear of the rest";

  // The vehicle: red ahead of its centre along the heading, not behind it.
  const double h = scene.vehicle->heading * kPi / 180;
  const QPointF ahead(std::sin(h), -std::cos(h));
  EXPECT_TRUE(isRed(at(vehicle + 5 * ahead))) << std::hex << at(vehicle + 5 * ahead);
  EXPECT_FALSE(isRed(at(vehicle - 11 * ahead))) << std::hex << at(vehicle - 11 * ahead);
}

// A track that grows a few points at a time, painted at each step, shows
// the same pixels as the whole track painted at once; so does the view
// painted again after a zoom, and after a change of the scene other than
// its track growing.
TEST_F(PlanViewFlight, ATrackGrownStepByStepShowsAsTheWholeTrack) {
  const PlanScene whole = view.scene();
  PlanView live;
  live.resize(400, 400);
  live.setScene(whole);
  live.zoom(1, QPointF(200, 200));  // holds the view still: no fit as the track grows
  const auto grown = [&](size_t points) {
    PlanScene s = whole;
    s.track.resize(points);
    return s;
  };
  live.setScene(grown(1));
  for (size_t points = 1; points < whole.track.size(); points += 37) {
    live.setScene(grown(points));
    live.grab();
  }
  live.setScene(whole);
  const auto shown = [&] { return live.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  EXPECT_EQ(shown(), image);

  // Zoomed in and out again: drawn anew, the same.
  live.zoom(2, QPointF(200, 200));
  EXPECT_NE(shown(), image);
  live.zoom(0.5, QPointF(200, 200));
  EXPECT_EQ(shown(), image);
  // Another current leg: drawn anew, not over the old picture.
  PlanScene other = whole;
  other.currentLeg = whole.currentLeg == 1 ? 2 : 1;
  live.setScene(other);
  live.grab();
  PlanView fresh;
  fresh.resize(400, 400);
  fresh.setScene(other);
  fresh.zoom(1, QPointF(200, 200));
  EXPECT_EQ(shown(), fresh.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(PlanViewFlight, WheelZoomsAboutThePointerDragPansAndFitComesBack) {
  const double fitted = view.metresPerPixel();
  const QPointF pointer(300, 120);
  const QPointF under = view.toMetres(pointer);
  QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(view.metresPerPixel(), fitted / (1.25 * 1.25), 1e-9 * fitted);
  EXPECT_NEAR(view.toMetres(pointer).x(), under.x(), 1e-6);
  EXPECT_NEAR(view.toMetres(pointer).y(), under.y(), 1e-6);

  // A drag moves the metre under the pointer with it.
  const QPointF from(100, 100), to(160, 70);
  const QPointF grabbed = view.toMetres(from);
  QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, to, view.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  QApplication::sendEvent(&view, &move);
  QApplication::sendEvent(&view, &release);
  EXPECT_NEAR(view.toMetres(to).x(), grabbed.x(), 1e-6);
  EXPECT_NEAR(view.toMetres(to).y(), grabbed.y(), 1e-6);

  // A moved view keeps its place when the scene changes; "ajuster" fits again.
  const double zoomed = view.metresPerPixel();
  view.setScene(planSceneOf(model));
  EXPECT_EQ(view.metresPerPixel(), zoomed);
  auto* fit = view.findChild<QPushButton*>(QStringLiteral("ajuster"));
  ASSERT_NE(fit, nullptr);
  EXPECT_FALSE(fit->toolTip().isEmpty());
  fit->click();
  EXPECT_EQ(view.metresPerPixel(), fitted);
  for (const auto& w : view.scene().waypoints) {
    const QPointF p = view.toWidget(w.east, w.north);
    EXPECT_TRUE(QRectF(0, 0, 400, 400).contains(p)) << w.leg;
  }
}

// One metre is as long north as east, whatever the widget's shape.
TEST(PlanView, OneMetreTheSameOnBothAxes) {
  ensureApplication();
  PlanView view;
  view.resize(500, 250);
  PlanScene scene;
  scene.waypoints = {{1, 0, 0}, {2, 1000, 0}, {3, 1000, 4000}};
  view.setScene(scene);
  const QPointF o = view.toWidget(0, 0);
  const QPointF n = view.toWidget(0, 100);
  const QPointF e = view.toWidget(100, 0);
  EXPECT_NEAR(o.y() - n.y(), e.x() - o.x(), 1e-9);
  EXPECT_GT(e.x(), o.x());  // east right
  EXPECT_LT(n.y(), o.y());  // north up
}

// The vehicle marker points along its heading, clockwise from north.
TEST(PlanView, VehiclePointsAlongItsHeading) {
  ensureApplication();
  struct Case {
    double heading;
    QPointF ahead;  // widget direction
  };
  for (const Case& c : {Case{0, {0, -1}}, Case{90, {1, 0}}, Case{180, {0, 1}}, Case{270, {-1, 0}}}) {
    PlanView view;
    view.resize(200, 200);
    PlanScene scene;
    scene.waypoints = {{1, -500, -500}, {2, 500, 500}};
    scene.vehicle.emplace().heading = c.heading;  // at the base point
    view.setScene(scene);
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPointF v = view.toWidget(0, 0);
    auto px = [&](QPointF p) { return image.pixel(qRound(p.x()), qRound(p.y())); };
    EXPECT_TRUE(isRed(px(v + 5 * c.ahead))) << c.heading;
    EXPECT_FALSE(isRed(px(v - 11 * c.ahead))) << c.heading;
    const QPointF side(-c.ahead.y(), c.ahead.x());
    EXPECT_FALSE(isRed(px(v + 8 * c.ahead + 6 * side))) << c.heading;
  }
}

// Pointer gestures over a plan of three waypoints, editable or not: which
// signal each one gives and where the view then stands.
TEST(PlanView, EditableDragsWaypointsAndClicksLegs) {
  ensureApplication();
  struct Gesture {
    const char* what;
    bool editable;
    QPointF fromMetres;  // (east, north) where the button goes down
    QPointF by;          // pixels the pointer then moves
    int dragged;         // waypoint index reported, or -1
    int clicked;         // leg reported, or -1
    bool panned;         // the view moved
  };
  const Gesture gestures[] = {
      {"drag waypoint 2", true, {1000, 1000}, {30, -20}, 1, -1, false},
      {"click waypoint 2 (no move)", true, {1000, 1000}, {1, 1}, -1, -1, false},
      {"click on leg 2", true, {500, 1000}, {0, 0}, -1, 1, false},
      {"click on leg 3", true, {1000, 500}, {2, 0}, -1, 2, false},
      {"drag away from the plan pans", true, {200, 200}, {40, 10}, -1, -1, true},
      {"drag on a leg pans", true, {500, 1000}, {40, 10}, -1, -1, true},
      {"flight view: drag on a waypoint pans", false, {1000, 1000}, {30, -20}, -1, -1, true},
      {"flight view: click on a leg says nothing", false, {500, 1000}, {0, 0}, -1, -1, false},
  };
  for (const Gesture& g : gestures) {
    PlanView view;
    view.resize(400, 400);
    PlanScene scene;
    scene.waypoints = {{1, 1000, 0}, {2, 1000, 1000}, {3, 0, 1000}};
    scene.captures = {{2, 1000, 1000, 200}};
    view.setScene(scene);
    view.setEditable(g.editable);
    int dragged = -1, clicked = -1;
    QPointF droppedAt, clickedAt;  // (east, north)
    QObject::connect(&view, &PlanView::waypointDragged, [&](int i, double n, double e) {
      dragged = i;
      droppedAt = QPointF(e, n);
    });
    QObject::connect(&view, &PlanView::legClicked, [&](int i, double n, double e) {
      clicked = i;
      clickedAt = QPointF(e, n);
    });
    const QPointF centre = view.centre();
    const QPointF from = view.toWidget(g.fromMetres.x(), g.fromMetres.y());
    const QPointF to = from + g.by;
    const QPointF target = view.toMetres(to);
    QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &move);
    QApplication::sendEvent(&view, &release);
    EXPECT_EQ(dragged, g.dragged) << g.what;
    EXPECT_EQ(clicked, g.clicked) << g.what;
    EXPECT_EQ(view.centre() != centre, g.panned) << g.what;
    if (g.dragged >= 0) {
      // Dropped under the pointer; its capture circle went with it.
      EXPECT_NEAR(droppedAt.x(), target.x(), 1e-6) << g.what;
      EXPECT_NEAR(droppedAt.y(), target.y(), 1e-6) << g.what;
      EXPECT_NEAR(view.scene().captures[0].east, target.x(), 1e-6) << g.what;
    }
    if (g.clicked >= 0) {
      EXPECT_NEAR(clickedAt.x(), target.x(), 1e-6) << g.what;
      EXPECT_NEAR(clickedAt.y(), target.y(), 1e-6) << g.what;
    }
  }
}

// The base point: a green square where the scene puts it, none without.
TEST(PlanView, DrawsTheBasePoint) {
  ensureApplication();
  PlanView view;
  view.resize(300, 300);
  PlanScene scene;
  scene.waypoints = {{1, 800, 800}, {2, -800, 800}};
  view.setScene(scene);
  // The middle of the square's left side.
  auto px = [&] {
    const QPointF side = view.toWidget(0, 0) + QPointF(-6, 0);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(side.toPoint());
  };
  EXPECT_EQ(px(), FlightColours::ground.rgb());
  scene.base = QPointF(0, 0);
  view.setScene(scene);
  const QRgb c = px();
  EXPECT_LT(qRed(c), 80);
  EXPECT_GT(qGreen(c), 90);
}

}  // namespace
}  // namespace navsim
