// The flight view window off-screen: its graphs share one time axis with
// aligned plot areas, show the cursor and the marks, follow a growing flight,
// a click in a graph chooses a time and a drag a span of the track, a second
// flight lays over it with its differences; opened from a replay window, it
// holds the whole session and follows the replay bar both ways, a click on a
// graph or the track moving the bar; it saves what it shows as PNG or SVG.

#include "navsim/flightview/qt/flightviewwindow.h"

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
#include <QScreen>
#include <QAction>
#include <QValueAxis>
#include <QLineF>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "common/telemetry.h"
#include "fakehost.h"
#include "samplefixture.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/widgets/flightcolours.h"
#include "navsim/session/journal.h"
#include "qtfixture.h"

namespace navsim {
namespace {

using testing::ScratchDir;

using testing::ensureApplication;

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A click without moving, on a graph's viewport or the plan view.
// Lets the window lay itself out: its graphs' column settles in its scroll
// area over a few turns of the event loop.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void clickAt(QWidget* w, QPoint at) {
  if (auto* chart = qobject_cast<QChartView*>(w)) w = chart->viewport();
  mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A drag across a graph from one point to another, in a few moves.
void dragAcross(QChartView* v, QPoint from, QPoint to) {
  QWidget* w = v->viewport();
  mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int k = 1; k <= 4; ++k)
    mouse(w, QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A graph's line keeps, in each pixel column, the first, lowest, highest and
// last samples: fed all at once or a few samples at a time, few samples a
// column keep them all and many keep each column's extremes (a spike stays).
TEST(ColumnLines, KeepEachColumnsExtremesAsSamplesCome) {
  struct Case {
    const char* name;
    int samples, columns;
    size_t chunk;  // samples added at a time
    double spikeAt;  // time of a lone spike, or -1
  };
  const double end = 128;  // over a power of two of columns, times on whole columns stay whole
  for (const Case& c : {Case{"a sample a column", 128, 128, 1, -1}, Case{"two a column, a spike", 256, 128, 3, 37.5},
                        Case{"twenty a column, a spike", 2560, 128, 7, 63.25},
                        Case{"all at once", 2560, 64, 2560, 5.05}}) {
    SCOPED_TRACE(c.name);
    std::vector<QPointF> samples;
    for (int i = 0; i < c.samples; ++i) {
      const double t = end * i / c.samples;
      samples.push_back({t, std::abs(t - c.spikeAt) < 1e-9 ? 1000.0 : std::sin(t)});
    }
    ColumnLine line;
    const auto at = [&](size_t i) { return samples[i]; };
    for (size_t n = 0; n < samples.size();) {
      n = std::min(samples.size(), n + c.chunk);
      line.extend(n, at, end, c.columns);
    }
    ColumnLine once;
    once.extend(samples.size(), at, end, c.columns);
    EXPECT_EQ(line.points, once.points);
    if (c.samples <= 2 * c.columns) {
      EXPECT_EQ(line.points, QList<QPointF>(samples.begin(), samples.end()));
      continue;
    }
    EXPECT_EQ(line.points.front(), samples.front());
    EXPECT_EQ(line.points.back(), samples.back());
    EXPECT_LE(line.points.size(), 4 * c.columns);
    // Each column's lowest and highest sample are points of the line.
    for (int col = 0; col < c.columns; ++col) {
      double lo = INFINITY, hi = -INFINITY;
      for (const QPointF& p : samples)
        if (std::floor(p.x() / end * c.columns) == col) lo = std::min(lo, p.y()), hi = std::max(hi, p.y());
      bool low = false, high = false;
      for (const QPointF& p : line.points) {
        if (std::floor(p.x() / end * c.columns) == col) {
          low = low || p.y() == lo;
          high = high || p.y() == hi;
        }
      }
      EXPECT_TRUE(low && high) << "column " << col;
    }
    if (c.spikeAt >= 0) {
      EXPECT_TRUE(line.points.contains(QPointF(c.spikeAt, 1000.0)));
    }
  }
}

// The sample plan flown by the start run for 180 s, then the old one for 20 s.
struct FlightViewWindowTest : ::testing::Test, testing::SampleLoaded {
  FlightViewModel model;
  static void SetUpTestSuite() { ensureApplication(); }
  FlightViewWindowTest() : SampleLoaded("500") {
    f.observer = &model;
    press(1, 900);
    press(2, 100);
  }
};

TEST_F(FlightViewWindowTest, GraphsShareOneTimeAxisWithTheCursorAndMarks) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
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
  for (QWidget* c : w.findChildren<QWidget*>()) {
    if (qobject_cast<QPushButton*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<PlanView*>(c)) {
      EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();
    }
  }

  // A click in a graph chooses the time under it.
  std::vector<double> chosen;
  QObject::connect(&w, &FlightViewWindow::timeChosen, [&](double t) { chosen.push_back(t); });
  TimeChartView* speeds = w.charts()[1];
  const QPoint at(qRound(speeds->xOf(50)), qRound(speeds->chart()->plotArea().center().y()));
  clickAt(speeds, at);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_NEAR(chosen[0], 50, 0.5);

  // A set cursor shows in every graph and the plan view; "suivre" follows the flight again.
  model.setCursor(50);
  w.refresh();
  for (const TimeChartView* v : w.charts()) EXPECT_NEAR(v->cursorTime(), 50, 1e-6);
  ASSERT_TRUE(w.planView()->scene().vehicle);
  EXPECT_EQ(w.planView()->scene().vehicle->north, model.sampleAt(50)->sample.north);
  auto* follow = w.findChild<QPushButton*>(QStringLiteral("suivre"));
  ASSERT_NE(follow, nullptr);
  EXPECT_TRUE(follow->isEnabled());
  follow->click();
  EXPECT_NEAR(w.charts().front()->cursorTime(), 200.0, 1e-6);

  // The flight goes on: while it flies, the time axis reaches past it to a
  // round end (the next hundred seconds past 200 s) and stays there rather
  // than changing at every refresh; when the run ends, the axis ends with it.
  auto* ax = static_cast<QValueAxis*>(first->chart()->axes(Qt::Horizontal).first());
  std::vector<double> ends;
  host.onCycleEnd = [&] {
    w.refresh();
    EXPECT_GT(ax->max(), model.duration());
    if (ends.empty() || ends.back() != ax->max()) ends.push_back(ax->max());
  };
  press(3, 50);
  host.onCycleEnd = nullptr;
  EXPECT_EQ(ends, std::vector<double>{300.0});
  w.refresh();
  EXPECT_NEAR(ax->max(), 210.0, 1e-6);
  EXPECT_NEAR(first->cursorTime(), 210.0, 1e-6);
}

// While a run flies, every cycle reaches the graphs at the refresh after it:
// each line's chart points and its tail end at the newest sample, the tail
// staying short; once the run has ended the chart's lines hold everything.
TEST_F(FlightViewWindowTest, FollowsEveryCycleWhileARunFlies) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
  w.refresh();
  long cycles = 0;
  host.onCycleEnd = [&] {
    w.refresh();
    ++cycles;
    const ViewSample& newest = model.samples().back();
    for (size_t gi = 0; gi < w.charts().size(); ++gi) {
      const TimeChartView* v = w.charts()[gi];
      const auto series = v->chart()->series();
      const auto& tails = v->tails();
      for (size_t li = 0; li < tails.size(); ++li) {
        const auto* s = static_cast<const QLineSeries*>(series[static_cast<qsizetype>(li)]);
        const QList<QPointF>& tail = tails[li].points;
        ASSERT_FALSE(tail.isEmpty());
        EXPECT_LE(tail.size(), 40);
        if (s->count() > 0) {
          EXPECT_EQ(tail.front(), s->at(s->count() - 1)) << "the tail goes on from the line";
        }
        EXPECT_EQ(tail.back().x(), newest.time) << gi << " " << li;
        EXPECT_EQ(tails[li].pen, s->pen());
      }
      // A tail for each line, then for each of the leg's step lines (the
      // altitude's planned altitude, the speeds' two limits) from where the
      // current leg began, once there is a step to draw.
      const size_t lines = gi == 1 ? 2u : gi == 2 ? 3u : gi == 3 ? size_t{kEngineCount} : 1u;
      const size_t steps = model.samples().size() < 2 ? 0u : gi == 0 ? 1u : gi == 1 ? 2u : 0u;
      EXPECT_EQ(tails.size(), lines + steps);
    }
    const auto& altitude = w.charts().front()->tails().front().points;
    EXPECT_EQ(altitude.back().y(), newest.sample.altitude);
  };
  // What the window shows after painting only what changed, against the
  // whole window painted again, every 20 cycles. They are the same but for
  // the rounding of a line's edge that a repaint clips (a few levels of a
  // colour), and on the dashed limit lines, whose dashes Qt lays from where
  // a repaint clips them, a fraction of a pixel apart.
  constexpr int kRounding = 6;
  const auto onDashedLine = [&](QPoint at) {
    for (const TimeChartView* v : w.charts()) {
      const auto series = v->chart()->series();
      for (QAbstractSeries* a : series) {
        auto* s = static_cast<QLineSeries*>(a);
        if (s->pen().style() != Qt::DashLine) continue;
        for (qsizetype i = 0; i < s->count(); ++i) {
          const QPoint p = v->mapTo(&w, v->mapFromScene(v->chart()->mapToPosition(s->at(i), s)));
          const QPoint next = i + 1 < s->count()
                                  ? v->mapTo(&w, v->mapFromScene(v->chart()->mapToPosition(s->at(i + 1), s)))
                                  : p;
          if (QRect(p, next).normalized().adjusted(-3, -3, 3, 3).contains(at)) return true;
        }
      }
    }
    return false;
  };
  int compared = 0;
  const auto check = host.onCycleEnd;
  host.onCycleEnd = [&] {
    check();
    QCoreApplication::processEvents();
    if (cycles % 20 != 0) return;
    const QImage shown = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    int differ = 0, elsewhere = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != whole.pixel(x, y)) {
          ++differ;
          const QRgb a = shown.pixel(x, y), b = whole.pixel(x, y);
          const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b))});
          if (most > kRounding && !onDashedLine(QPoint(x, y)) && ++elsewhere < 4)
            std::printf("differs at %d %d by %d\n", x, y, most);
        }
    EXPECT_EQ(elsewhere, 0) << "at cycle " << cycles;
    EXPECT_LT(differ, 1000) << "at cycle " << cycles;
    ++compared;
  };
  press(3, 200);
  host.onCycleEnd = nullptr;
  EXPECT_EQ(cycles, 200);
  EXPECT_EQ(compared, 10);
  w.refresh();
  for (const TimeChartView* v : w.charts()) EXPECT_TRUE(v->tails().empty());
  const auto* altitude = static_cast<const QLineSeries*>(w.charts().front()->chart()->series().front());
  EXPECT_EQ(altitude->at(altitude->count() - 1), QPointF(model.duration(), model.samples().back().sample.altitude));
  EXPECT_EQ(altitude->at(0).x(), model.samples().front().time);
}

// Dragging across a graph limits the plan view's track to that span, shaded
// in every graph; a double click gives the whole flight back.
TEST_F(FlightViewWindowTest, ADragChoosesTheSpanOfTheTrack) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
  w.refresh();
  w.alignPlotAreas();
  const size_t whole = w.planView()->scene().track.size();
  ASSERT_EQ(whole, model.samples().size());
  std::vector<double> chosen;
  QObject::connect(&w, &FlightViewWindow::timeChosen, [&](double t) { chosen.push_back(t); });

  TimeChartView* masses = w.charts()[2];
  const int y = qRound(masses->chart()->plotArea().center().y());
  dragAcross(masses, QPoint(qRound(masses->xOf(120)), y), QPoint(qRound(masses->xOf(50)), y));
  EXPECT_TRUE(chosen.empty());  // a drag chooses no time
  ASSERT_TRUE(model.span());
  EXPECT_NEAR(model.span()->from, 50, 0.5);
  EXPECT_NEAR(model.span()->to, 120, 0.5);
  for (const TimeChartView* v : w.charts()) {
    ASSERT_TRUE(v->span()) << v->chart()->title().toStdString();
    EXPECT_EQ(v->span()->from, model.span()->from);
    EXPECT_EQ(v->span()->to, model.span()->to);
  }
  const auto& track = w.planView()->scene().track;
  ASSERT_FALSE(track.empty());
  EXPECT_LT(track.size(), whole / 2);
  EXPECT_NEAR(track.front().time, model.span()->from, 0.21);
  EXPECT_NEAR(track.back().time, model.span()->to, 0.21);
  // The shaded band stands in the graph's picture between the two times.
  const QImage picture = masses->grab().toImage();
  const QColor inside = picture.pixelColor(qRound(masses->xOf(85)), qRound(masses->chart()->plotArea().top()) + 3);
  const QColor outside = picture.pixelColor(qRound(masses->xOf(150)), qRound(masses->chart()->plotArea().top()) + 3);
  EXPECT_GT(inside.blue(), inside.red() + 10) << inside.name().toStdString();
  EXPECT_NE(inside, outside);

  // A double click: the whole flight again.
  const QPoint at(qRound(masses->xOf(85)), y);
  mouse(masses->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  mouse(masses->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  mouse(masses->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  mouse(masses->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(model.span());
  for (const TimeChartView* v : w.charts()) EXPECT_FALSE(v->span());
  // Its first click showed that time, as a click does; the track runs to it.
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_NEAR(chosen[0], 85, 0.5);
  model.followLatest();
  w.refresh();
  EXPECT_EQ(w.planView()->scene().track.size(), whole);
}

// A telemetry table of this flight 5 m higher and 3 m north, with 12 kg less
// propellant left: the overlay, its figures, and its removal.
TEST_F(FlightViewWindowTest, ComparesAnotherFlightAndRemovesIt) {
  std::string csv = nav::telemetryHeader();
  for (const ViewSample& v : model.samples()) {
    nav::FlightSample s = v.sample;
    s.north += 3;
    s.altitude += 5;
    s.oxidiser -= 10;
    s.fuel -= 2;
    nav::appendTelemetryRow(csv, s);
  }
  std::ofstream("other.csv", std::ios::binary) << csv;
  std::ofstream("junk.csv", std::ios::binary) << "not,a,table\r\n";

  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
  w.refresh();
  auto* compare = w.findChild<QPushButton*>(QStringLiteral("comparer"));
  auto* remove = w.findChild<QPushButton*>(QStringLiteral("retirer"));
  ASSERT_TRUE(compare && remove);
  EXPECT_FALSE(compare->toolTip().isEmpty());
  EXPECT_FALSE(remove->toolTip().isEmpty());
  EXPECT_FALSE(remove->isEnabled());
  const auto seriesCount = [&] {
    std::vector<qsizetype> n;
    for (const TimeChartView* v : w.charts()) n.push_back(v->chart()->series().size());
    return n;
  };
  const std::vector<qsizetype> alone = seriesCount();

  EXPECT_FALSE(w.compareWith(QStringLiteral("junk.csv")));
  EXPECT_TRUE(w.overlay().empty());
  EXPECT_TRUE(w.comparisonLabel()->text().contains(QStringLiteral("junk.csv ne donne pas de vol")))
      << w.comparisonLabel()->text().toStdString();

  ASSERT_TRUE(w.compareWith(QStringLiteral("other.csv")));
  EXPECT_TRUE(remove->isEnabled());
  ASSERT_EQ(w.overlay().size(), model.samples().size());
  const QString figures = w.comparisonLabel()->text();
  EXPECT_FALSE(w.comparisonLabel()->isHidden());
  EXPECT_TRUE(figures.contains(QStringLiteral("other.csv"))) << figures.toStdString();
  EXPECT_FALSE(figures.contains(QStringLiteral("junk.csv"))) << figures.toStdString();
  EXPECT_TRUE(figures.contains(QStringLiteral("sur 199.8 s communes : altitude écart moyen quadratique 5.0 m, max "
                                              "5.0 m ; position horizontale écart moyen quadratique 3.0 m, max "
                                              "3.0 m ; ergols restants à la fin -12.0 kg")))
      << figures.toStdString();
  // Dashed lines in every graph, one for each of its own, and a dashed track
  // in the plan view.
  for (size_t i = 0; i < w.charts().size(); ++i) {
    const auto series = w.charts()[i]->chart()->series();
    EXPECT_GT(series.size(), alone[i]);
    auto* last = static_cast<QLineSeries*>(series.back());
    EXPECT_EQ(last->pen().style(), Qt::DashLine);
    EXPECT_EQ(last->pen().color(), FlightColours::overlay);
    EXPECT_EQ(last->count(), static_cast<int>(model.samples().size()));
  }
  auto* altitude = static_cast<QLineSeries*>(w.charts().front()->chart()->series().back());
  EXPECT_EQ(altitude->at(0).y(), model.samples().front().sample.altitude + 5);
  EXPECT_EQ(altitude->at(0).x(), model.samples().front().time);  // from this flight's start
  EXPECT_EQ(w.planView()->scene().overlay.size(), model.samples().size());
  EXPECT_EQ(w.planView()->scene().overlay.front().y(), model.samples().front().sample.north + 3);

  remove->click();
  EXPECT_TRUE(w.overlay().empty());
  EXPECT_TRUE(w.comparisonLabel()->isHidden());
  EXPECT_EQ(seriesCount(), alone);
  EXPECT_TRUE(w.planView()->scene().overlay.empty());
}


// Every legend shows all its lines: none is cut off by its graph's height
// (the eight engine commands are the most).
// The graphs read: the masses' and the engines' axes start at 0 at the
// lowest, each graph keeps a readable height, and the user picks the graphs
// shown (one at least), the others taking the room.
TEST_F(FlightViewWindowTest, GraphsKeepReadableAndTheUserPicksThem) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
  w.refresh();
  const auto valueAxis = [&](size_t g) {
    return static_cast<QValueAxis*>(w.charts()[g]->chart()->axes(Qt::Vertical).first());
  };
  EXPECT_GE(valueAxis(2)->min(), 0) << "masses";
  EXPECT_GE(valueAxis(3)->min(), 0) << "engines";
  EXPECT_LT(valueAxis(0)->min(), 0) << "the altitude may go below 0 (the plan's -20 m)";
  for (const TimeChartView* v : w.charts()) EXPECT_GE(v->height(), FlightViewWindow::kReadableGraphHeight);

  const auto pick = [&](int graph) { return w.findChild<QAction*>(QStringLiteral("courbe%1").arg(graph)); };
  const int before = w.charts()[0]->height();
  pick(4)->setChecked(false);
  settle();
  EXPECT_FALSE(w.charts()[3]->isVisible());
  EXPECT_GT(w.charts()[0]->height(), before);
  pick(2)->setChecked(false);
  pick(3)->setChecked(false);
  EXPECT_FALSE(pick(1)->isEnabled()) << "the last graph shown stays";
  EXPECT_TRUE(pick(2)->isEnabled());
  pick(3)->setChecked(true);
  EXPECT_TRUE(pick(1)->isEnabled());
}

TEST_F(FlightViewWindowTest, EveryLegendShowsAllItsLines) {
  FlightViewWindow w(model);
  w.resize(1300, 800);
  w.show();
  settle();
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
  settle();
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
  // The picture is a caption line over the plan view and the graphs: its
  // left is the plan view's. The caption names the session, the moment and
  // the span.
  const QWidget* area = w.planView()->parentWidget();
  const int captionHeight = png.height() - area->height();
  EXPECT_EQ(png.width(), area->width());
  EXPECT_GT(captionHeight, 10);
  EXPECT_TRUE(w.caption().startsWith(QStringLiteral("session en cours — t = 120.0 s, étape "))) << w.caption().toStdString();
  EXPECT_TRUE(w.caption().endsWith(QStringLiteral(" — tout le vol"))) << w.caption().toStdString();
  long ink = 0;  // the caption's text, dark on white
  for (int y = 0; y < captionHeight; ++y)
    for (int x = 0; x < png.width() / 2; ++x) ink += qGray(png.pixel(x, y)) < 128;
  EXPECT_GT(ink, 100);
  EXPECT_EQ(png.dotsPerMeterX(), 3937);
  const auto isCursor = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 70 && qBlue(c) < 70; };
  for (const TimeChartView* v : w.charts()) {
    const QPoint origin = v->mapTo(area, QPoint(0, 0)) + QPoint(0, captionHeight);
    const int x = origin.x() + qRound(v->xOf(120));
    const int y = origin.y() + qRound(v->chart()->plotArea().center().y());
    EXPECT_TRUE(isCursor(png.pixel(x, y)) || isCursor(png.pixel(x - 1, y)) || isCursor(png.pixel(x + 1, y)))
        << v->chart()->title().toStdString() << " at " << x;
    EXPECT_FALSE(isCursor(png.pixel(origin.x() + qRound(v->xOf(60)), y))) << v->chart()->title().toStdString();
  }
  const FlightSample vehicle = *w.planView()->scene().vehicle;
  const QPoint at = w.planView()->mapTo(area, w.planView()->toWidget(vehicle.east, vehicle.north).toPoint()) +
                   QPoint(0, captionHeight);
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
  ScratchDir dir;
  {
    testing::SampleReplay replay;
    std::string error;
    ASSERT_TRUE(replay.open(error)) << error;
    MainWindow& window = *replay.window;
    ReplayBar* bar = replay.bar;
    const TForm1& form = replay.form;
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

    // A click in a graph moves the bar to the time under it.
    view->resize(1300, 800);
    QCoreApplication::processEvents();
    view->alignPlotAreas();
    TimeChartView* altitude = view->charts().front();
    clickAt(altitude, QPoint(qRound(altitude->xOf(40)), qRound(altitude->chart()->plotArea().center().y())));
    EXPECT_NEAR(bar->timeline().time(), 40.0, 0.5);
    EXPECT_NEAR(model.cursor(), bar->timeline().time(), 1e-6);

    // A click on the track moves the bar to the moment of the point clicked:
    // one well apart from the track's ends, where the vehicle was then.
    bar->seekTime(60);
    PlanView* plan = view->planView();
    plan->fit();
    const auto& track = plan->scene().track;
    ASSERT_GT(track.size(), 10u);
    const auto pixel = [&](const PlanScene::TrackPoint& p) { return plan->toWidget(p.east, p.north); };
    const PlanScene::TrackPoint* apart = nullptr;
    for (const auto& p : track)
      if (QLineF(pixel(p), pixel(track.front())).length() > 20 && QLineF(pixel(p), pixel(track.back())).length() > 20) {
        apart = &p;
        break;
      }
    ASSERT_NE(apart, nullptr);
    // The click gives the view a new scene: the point is kept by value.
    const QPointF clicked = pixel(*apart);
    clickAt(plan, clicked.toPoint());
    EXPECT_LT(bar->timeline().time(), 59.0);
    const ViewSample* now = model.atCursor();
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(model.cursor(), bar->timeline().time(), 1e-6);
    EXPECT_LE(QLineF(plan->toWidget(now->sample.east, now->sample.north), clicked).length(), PlanView::kPickPixels + 1);
    // Away from the track a click does nothing.
    const double before = bar->timeline().time();
    clickAt(plan, QPoint(3, 3));
    EXPECT_EQ(bar->timeline().time(), before);

    // The same session compared with itself, flown from its journal: no
    // difference, and nothing written in the working folder.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator("."), {});
    ASSERT_TRUE(view->compareWith(QStringLiteral("../j.navjournal")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), filesBefore);
    EXPECT_EQ(view->overlay().size(), model.samples().size());
    const QString figures = view->comparisonLabel()->text();
    EXPECT_TRUE(figures.contains(QStringLiteral("j.navjournal"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("max 0.0 m ; position horizontale écart moyen quadratique 0.0 m, "
                                                "max 0.0 m ; ergols restants à la fin +0.0 kg")))
        << figures.toStdString();

    window.close();
    EXPECT_FALSE(view->isVisible());
  }
  std::filesystem::current_path("..");
}

}  // namespace
}  // namespace navsim
