// The flight view window off-screen: its graphs share one time axis with
// aligned plot areas, show the cursor and the marks, follow a growing flight,
// and a click in a graph chooses a time; opened from a replay window, it
// holds the whole session and follows the replay bar both ways; it saves
// what it shows as PNG or SVG.

#include "navsim/app/flightview.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "fakehost.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/data/qt/flightcolours.h"
#include "navsim/session/journal.h"
#include "qtfixture.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::TempDir;

using testing::ensureApplication;

// The sample plan flown by the start run for 180 s, then the old one for 20 s.
struct FlightViewWindowTest : ::testing::Test {
  TempDir dir;
  FakeHost host;
  TForm1 f;
  FlightViewModel model;
  static void SetUpTestSuite() { ensureApplication(); }
  FlightViewWindowTest() {
    std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", "Table1.txt");
    host.keepConsole = false;
    f.host = &host;
    f.observer = &model;
    f.edit = {"0", "0", "0", "0", "0", "0", "3000", "500"};
    f.Button5Click();
    f.Button4Click();
    fly(1, 900);
    fly(2, 100);
  }
  void fly(int n, long cycles) {
    host.closeAfter = host.cycles + cycles;
    nav::fpClear();
    if (n == 1) f.Button1Click();
    if (n == 2) f.Button2Click();
    if (n == 3) f.Button3Click();
  }
};

TEST_F(FlightViewWindowTest, GraphsShareOneTimeAxisWithTheCursorAndMarks) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  QCoreApplication::processEvents();
  w.refresh();
  w.alignPlotAreas();
  ASSERT_EQ(w.charts().size(), 4u);
  // One time at one x in every graph, and the plot areas from one left to one right.
  const TimeChartView* first = w.charts().front();
  for (const TimeChartView* v : w.charts()) {
    const QRectF area = v->chart()->plotArea();
    const QRectF firstArea = first->chart()->plotArea();
    EXPECT_NEAR(v->mapTo(&w, QPoint(0, 0)).x() + area.left(), first->mapTo(&w, QPoint(0, 0)).x() + firstArea.left(),
                1.0)
        << v->chart()->title().toStdString();
    EXPECT_NEAR(area.right(), firstArea.right(), 1.0) << v->chart()->title().toStdString();
    for (double t : {0.0, 55.5, 200.0}) EXPECT_NEAR(v->xOf(t), first->xOf(t), 1.0) << t;
    auto* ax = static_cast<QValueAxis*>(v->chart()->axes(Qt::Horizontal).first());
    EXPECT_EQ(ax->min(), 0);
    EXPECT_NEAR(ax->max(), 200.0, 1e-6);
    EXPECT_NEAR(v->cursorTime(), 200.0, 1e-6);  // following the flight
    EXPECT_FALSE(v->toolTip().isEmpty());
  }
  // The planned altitude as a step line: 300 m on every leg of the sample plan
  // but the hold.
  auto* planned = static_cast<QLineSeries*>(first->chart()->series().at(1));
  ASSERT_GT(planned->count(), 1);
  EXPECT_EQ(planned->at(0).y(), 300);
  // The engine graph names its eight lines as the telemetry columns do.
  const auto engines = w.charts().back()->chart()->series();
  ASSERT_EQ(engines.size(), kEngineCount);
  EXPECT_EQ(engines.front()->name(), QStringLiteral("motzag"));
  EXPECT_EQ(engines.back()->name(), QStringLiteral("motxrd"));
  // Every control says what it does.
  for (QWidget* c : w.findChildren<QWidget*>())
    if (qobject_cast<QPushButton*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<PlanView*>(c))
      EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();

  // A click in a graph chooses the time under it.
  std::vector<double> chosen;
  QObject::connect(&w, &FlightViewWindow::timeChosen, [&](double t) { chosen.push_back(t); });
  TimeChartView* speeds = w.charts()[1];
  const QPoint at(qRound(speeds->xOf(50)), qRound(speeds->chart()->plotArea().center().y()));
  QMouseEvent press(QEvent::MouseButtonPress, at, speeds->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(speeds->viewport(), &press);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_NEAR(chosen[0], 50, 0.5);

  // A set cursor shows in every graph and the plan view; "suivre" follows the flight again.
  model.setCursor(50);
  w.refresh();
  for (const TimeChartView* v : w.charts()) EXPECT_NEAR(v->cursorTime(), 50, 1e-6);
  ASSERT_TRUE(w.planView()->scene().vehicle);
  EXPECT_EQ(w.planView()->scene().vehicle->north, model.sampleAt(50)->north);
  auto* follow = w.findChild<QPushButton*>(QStringLiteral("suivre"));
  ASSERT_NE(follow, nullptr);
  EXPECT_TRUE(follow->isEnabled());
  follow->click();
  EXPECT_NEAR(w.charts().front()->cursorTime(), 200.0, 1e-6);

  // The flight goes on: the time axis grows with it.
  fly(3, 50);
  w.refresh();
  auto* ax = static_cast<QValueAxis*>(first->chart()->axes(Qt::Horizontal).first());
  EXPECT_NEAR(ax->max(), 210.0, 1e-6);
  EXPECT_NEAR(first->cursorTime(), 210.0, 1e-6);
}

// Every legend shows all its lines: none is cut off by its graph's height
// (the eight engine commands are the most).
TEST_F(FlightViewWindowTest, EveryLegendShowsAllItsLines) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  QCoreApplication::processEvents();
  w.refresh();
  w.alignPlotAreas();
  for (const TimeChartView* v : w.charts()) {
    const QLegend* legend = v->chart()->legend();
    const QRectF given = legend->geometry();
    // The names as the legend draws them: each one whole (a name is elided
    // when the room is short), inside the legend (not cut off below it).
    QStringList names;
    for (const QLegendMarker* m : legend->markers()) names << m->label();
    QStringList drawn;
    const QList<QGraphicsItem*> children = legend->childItems();
    std::vector<const QGraphicsItem*> items(children.begin(), children.end());
    while (!items.empty()) {
      const QGraphicsItem* item = items.back();
      items.pop_back();
      for (const QGraphicsItem* c : item->childItems()) items.push_back(c);
      if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible()) {
        drawn << text->toPlainText();
        const QRectF box = text->mapRectToItem(legend, text->boundingRect());
        EXPECT_LE(box.bottom(), given.height() + 1) << text->toPlainText().toStdString();
      }
    }
    drawn.sort();
    names.sort();
    EXPECT_EQ(drawn, names) << v->chart()->title().toStdString();
    EXPECT_TRUE(QRectF(QPointF(0, 0), v->size()).contains(given)) << v->chart()->title().toStdString();
  }
}

// "enregistrer l'image…" saves the view as it stands: a PNG with the time
// cursor in the graphs and the vehicle in the plan view where the window
// shows them, an SVG any XML reader takes, and a name of another kind
// refused with the reason in the error box.
TEST_F(FlightViewWindowTest, SavesTheViewAsPngOrSvg) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  QCoreApplication::processEvents();
  model.setCursor(120);
  w.refresh();
  w.alignPlotAreas();
  auto* save = w.findChild<QPushButton*>(QStringLiteral("enregistrer"));
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->toolTip().isEmpty());
  QString name;
  w.askImageFile = [&] { return name; };
  std::vector<std::string> boxes;
  const nav::ErrorBoxHook before = nav::setErrorBoxHook([&](QWidget*, const std::string& m) { boxes.push_back(m); });

  name = QStringLiteral("view.png");
  save->click();
  QImage png(name);
  ASSERT_FALSE(png.isNull());
  // The picture is the plan view and the graphs: its left is the plan view's.
  const QWidget* area = w.planView()->parentWidget();
  EXPECT_EQ(png.size(), area->size());
  EXPECT_EQ(png.dotsPerMeterX(), 3937);
  const auto isCursor = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 70 && qBlue(c) < 70; };
  for (const TimeChartView* v : w.charts()) {
    const QPoint origin = v->mapTo(area, QPoint(0, 0));
    const int x = origin.x() + qRound(v->xOf(120));
    const int y = origin.y() + qRound(v->chart()->plotArea().center().y());
    EXPECT_TRUE(isCursor(png.pixel(x, y)) || isCursor(png.pixel(x - 1, y)) || isCursor(png.pixel(x + 1, y)))
        << v->chart()->title().toStdString() << " at " << x;
    EXPECT_FALSE(isCursor(png.pixel(origin.x() + qRound(v->xOf(60)), y))) << v->chart()->title().toStdString();
  }
  const PlanScene::Vehicle vehicle = *w.planView()->scene().vehicle;
  const QPoint at = w.planView()->mapTo(area, w.planView()->toWidget(vehicle.east, vehicle.north).toPoint());
  EXPECT_EQ(png.pixel(at), FlightColours::vehicle.rgb());
  EXPECT_TRUE(w.planView()->findChild<QPushButton*>(QStringLiteral("ajuster"))->isVisible());  // shown again

  name = QStringLiteral("view.svg");
  save->click();
  QFile svg(name);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  int elements = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(elements, 100);

  name = QStringLiteral("view.jpg");
  save->click();
  EXPECT_FALSE(std::filesystem::exists("view.jpg"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("view.jpg"), std::string::npos) << boxes[0];
  name.clear();  // the dialog cancelled
  save->click();
  EXPECT_EQ(boxes.size(), 1u);
  nav::setErrorBoxHook(before);
}

// The window in replay mode: F3 opens the flight view over the whole session;
// it follows the replay bar, and a time chosen in it moves the bar.
TEST(FlightViewReplay, FollowsTheReplayBarBothWays) {
  ensureApplication();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(testing::recordSampleSession("j.navjournal", error)) << error;
  Journal j;
  ASSERT_TRUE(readJournal("j.navjournal", j, error)) << error;
  std::filesystem::create_directory("replay");
  std::filesystem::current_path("replay");
  {
    TForm1 form;
    MainWindow window(form);
    auto* bar = new ReplayBar(window, j);
    window.setReplayMode(QStringLiteral("j.navjournal"), bar);
    window.show();
    QAction* key = window.findChild<QAction*>(QStringLiteral("vueDeVol"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(key->toolTip().contains(QStringLiteral("F3")));
    key->trigger();
    FlightViewWindow* view = window.flightView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("suivre"))->isVisible());  // the bar leads
    const FlightViewModel& model = window.flightModel();
    ASSERT_EQ(static_cast<long>(model.samples().size()), bar->timeline().cycles());
    EXPECT_NEAR(model.duration(), bar->timeline().outline().duration, 1e-6);
    EXPECT_TRUE(model.reference() != nullptr);  // the cursor rested on the reference zone at 20 s

    bar->seekTime(30);
    EXPECT_NEAR(model.cursor(), 30.0, 1e-6);
    for (const TimeChartView* v : view->charts()) EXPECT_NEAR(v->cursorTime(), 30.0, 1e-6);
    EXPECT_EQ(view->planView()->scene().vehicle->north, form.xabs);  // where the replayed vehicle is

    emit view->timeChosen(12.0);
    EXPECT_EQ(bar->timeline().cycle(), 60);
    EXPECT_NEAR(model.cursor(), 12.0, 1e-6);

    window.close();
    EXPECT_FALSE(view->isVisible());
  }
  std::filesystem::current_path("..");
}

}  // namespace
}  // namespace navsim
