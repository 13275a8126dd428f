/*
 * Shows a recorded or live flight as a plan view plus four time graphs (altitude, speeds, masses,
 * engine commands), each a TimeChartView over a QChart whose series are filled from the
 * FlightViewModel. A timer calls refresh, which rebuilds the series only when the model's
 * revision, run state or graph width changed, and otherwise only moves the cursor. Each graph line
 * is thinned by ColumnLine to at most four points per pixel column, extended in place as a run
 * adds samples, with the newest points drawn by the view as a tail. A second flight read from a
 * journal or telemetry file can be overlaid, dashed and shifted to start with this one. The same
 * window renders offscreen to PNG or SVG for snapshots, and flyJournalInto replays a journal into
 * a model.
 */
#include "navsim/app/flightview.h"

#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLegendMarker>
#include <QTemporaryDir>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "common/telemetry.h"
#include "navsim/core/board.h"
#include "navsim/data/flightcompare.h"
#include "navsim/data/qt/flightcolours.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

namespace {

// The most points a line's tail (drawn over the chart, not by it) takes
// before the chart's line takes them: about five seconds of a run.
constexpr qsizetype kTailPoints = 25;

// The pixel column of session time t on a time axis from 0 to `end` drawn
// over `columns` pixels.
long columnOf(double t, double end, int columns) {
  // Example: t = 30 on an axis ending at 60 over 200 columns gives column 100; t = end gives 200,
  // clamped to 199, and a negative t gives 0.
  const double c = std::floor(t / end * columns);
  return c < 0 ? 0 : c >= columns ? columns - 1 : static_cast<long>(c);
}

}  // namespace

// Resumes at the open column, the last one reached: its points are dropped and worked out again
// with any new samples, since later samples may fall into it. Callers must keep `end` and
// `columns` unchanged between calls on one line, or start from a fresh ColumnLine.
void ColumnLine::extend(size_t count, const std::function<QPointF(size_t)>& at, double end, int columns) {
  points.resize(openAt);
  size_t i = openFirst;
  while (i < count) {
    const size_t first = i;
    const QPointF p0 = at(i);
    const long column = columnOf(p0.x(), end, columns);
    size_t low = i, high = i, last = i;
    QPointF lowP = p0, highP = p0, lastP = p0;
    for (++i; i < count; ++i) {
      const QPointF p = at(i);
      if (columnOf(p.x(), end, columns) != column) break;
      // A comparison with NaN is always false, so without the finiteness test a NaN first sample
      // would stay the column's low or high for good.
      if (p.y() < lowP.y() || (!std::isfinite(lowP.y()) && std::isfinite(p.y()))) low = i, lowP = p;
      if (p.y() > highP.y() || (!std::isfinite(highP.y()) && std::isfinite(p.y()))) high = i, highP = p;
      last = i, lastP = p;
    }
    // The column's first, lowest, highest and last samples, in time order.
    openAt = points.size();
    openFirst = first;
    points.append(p0);
    // Example: first sample 10, low at 14, high at 12, last at 17 gives points for 10, 12, 14 and
    // 17, in time order; a sample that is also the first or the other extreme is not appended
    // twice.
    const size_t a = std::min(low, high), b = std::max(low, high);
    const QPointF aP = a == low ? lowP : highP, bP = a == low ? highP : lowP;
    if (a != first) points.append(aP);
    if (b != a && b != first) points.append(bP);
    if (last != b && last != first) points.append(lastP);
  }
}

namespace {

// The time axis's end while a run flies: the next multiple of a round step
// (1, 2 or 5 times a power of ten, at least a quarter of the flight) past its
// end, so that the axis, whose every change lays out and measures all the
// labels of the four graphs again, changes a few times a flight and not at
// every refresh. It never shrinks as the flight grows.
double liveTimeAxisEnd(double duration) {
  // Example: duration 37 tries steps 1, 2, 5 and then 10, the first whose four times reach 37, and
  // gives (3 + 1) × 10 = 40; a duration of 40 gives 50, so the end always lies strictly past the
  // flight.
  double step = 1;
  for (double decade = 1; step * 4 < duration; decade *= 10)
    for (double m : {1.0, 2.0, 5.0}) {
      step = m * decade;
      if (step * 4 >= duration) break;
    }
  return (std::floor(duration / step) + 1) * step;
}

// What the mouse does in every graph, after the graph's own tooltip.
const QString kChartMouseTip = QStringLiteral(
    "\nUn clic montre cet instant (en relecture, la barre de relecture y va). Un glissé choisit un "
    "intervalle de temps : la vue en plan ne trace que cette partie de la trajectoire. Un double "
    "clic rend tout le vol.");

// The engine commands' names, as the telemetry columns call them.
constexpr size_t kFirstEngineColumn = 17;
// Fails the build if the telemetry columns are reordered, since engine i is named from column
// kFirstEngineColumn + i.
static_assert(std::string_view(nav::kTelemetryColumns[kFirstEngineColumn].name) == "motzag" &&
                  std::string_view(nav::kTelemetryColumns[kFirstEngineColumn + kEngineCount - 1].name) == "motxrd",
              "the engine columns follow one another from motzag to motxrd");

// A leg's limit beside its quantity: the quantity's colour, lighter.
QColor limitColour(QColor c) {
  // Alpha 140 of 255 keeps the hue and lets the background show through.
  c.setAlpha(140);
  return c;
}

// A cosmetic pen keeps its width in device pixels, whatever transformation the chart or a
// rendering applies.
QPen pen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen p(c, width, style);
  p.setCosmetic(true);
  return p;
}

// What one line of a graph shows of a sample.
struct Line {
  QString name;
  QColor colour;
  std::function<double(const ViewSample&)> value;
};

// A limit of the leg a sample is on, drawn as a step line.
struct StepLine {
  QString name;
  QColor colour;
  std::function<double(const ViewLeg&)> value;
};

// The lines become solid series and then the steps dashed series, in this order in
// chart->series(); rebuildSeries walks the series by that order, and the overlay's series come
// after them.
struct Graph {
  QString title;
  QString tip;
  std::vector<Line> lines;
  std::vector<StepLine> steps;
};

// Built once; the graph at index gi matches charts_[gi], lines_[gi] and overlaySeries_[gi].
const std::vector<Graph>& graphs() {
  static const std::vector<Graph> table = [] {
    std::vector<Graph> g;
    g.push_back({QStringLiteral("altitude (m)"),
                 QStringLiteral("Altitude du véhicule, et en tirets l'altitude prévue de l'étape en cours."),
                 {{QStringLiteral("altitude"), FlightColours::altitude, [](const ViewSample& s) { return s.altitude; }}},
                 {{QStringLiteral("altitude prévue"), limitColour(FlightColours::altitude),
                   [](const ViewLeg& l) { return l.to.altitude; }}}});
    g.push_back({QStringLiteral("vitesses (km/h)"),
                 QStringLiteral("Vitesses horizontale et verticale, et en tirets les limites de l'étape en cours."),
                 {{QStringLiteral("horizontale"), FlightColours::horizontal,
                   [](const ViewSample& s) { return s.horizontal; }},
                  {QStringLiteral("verticale"), FlightColours::vertical, [](const ViewSample& s) { return s.vertical; }}},
                 {{QStringLiteral("limite horizontale"), limitColour(FlightColours::horizontal),
                   [](const ViewLeg& l) { return l.horizontalLimit; }},
                  {QStringLiteral("limite verticale"), limitColour(FlightColours::vertical),
                   [](const ViewLeg& l) { return l.verticalLimit; }}}});
    g.push_back({QStringLiteral("masses (kg)"),
                 QStringLiteral("Masse du véhicule, comburant et carburant restants."),
                 {{QStringLiteral("masse"), FlightColours::mass, [](const ViewSample& s) { return s.mass; }},
                  {QStringLiteral("comburant"), FlightColours::oxidiser, [](const ViewSample& s) { return s.oxidiser; }},
                  {QStringLiteral("carburant"), FlightColours::fuel, [](const ViewSample& s) { return s.fuel; }}},
                 {}});
    Graph engines{QStringLiteral("commandes des moteurs (N)"),
                  QStringLiteral("Les huit commandes des moteurs."),
                  {},
                  {}};
    // Each lambda captures its own i by value, so every line reads its own engine.
    for (int i = 0; i < kEngineCount; ++i)
      engines.lines.push_back({QString::fromUtf8(nav::kTelemetryColumns[kFirstEngineColumn + i].name),
                               FlightColours::engines[i],
                               [i](const ViewSample& s) { return s.engines[i]; }});
    g.push_back(engines);
    return g;
  }();
  return table;
}

}  // namespace

// ---- One graph ----

TimeChartView::TimeChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setMinimumHeight(120);
  // The view never updates its viewport on scene changes: every repaint comes from repaintAll or
  // repaintTimes, so a refresh repaints only what it names.
  setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
}

void TimeChartView::setMarks(std::vector<double> runStarts, std::vector<double> legEnds) {
  // Called on every rebuild; without this test every refresh would repaint each whole graph.
  if (runStarts == runStarts_ && legEnds == legEnds_) return;
  runStarts_ = std::move(runStarts);
  legEnds_ = std::move(legEnds);
  repaintAll();
}

// Repaints only the thin strip of the old cursor and then that of the new one.
void TimeChartView::setCursorTime(double t) {
  if (t == cursor_) return;
  repaintTimes(cursor_, cursor_);
  cursor_ = t;
  repaintTimes(cursor_, cursor_);
}

void TimeChartView::repaintAll() { viewport()->update(); }

void TimeChartView::repaintTimes(double from, double to) {
  nav::FpFlagsGuard keepFlags;
  // The lines' pens (1.5 px, the cursor's 2 px) and their joins reach a few
  // pixels past their points.
  constexpr int kRoom = 4;
  const QRectF area = chart()->plotArea();
  const double a = xOf(from), b = xOf(to);
  // When a time has no finite x, the whole viewport is repainted rather than a wrong strip.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    repaintAll();
    return;
  }
  // Only the y of these points is used: the plot area's top and bottom in viewport coordinates.
  const QPoint top = mapFromScene(QPointF(0, area.top()));
  const QPoint bottom = mapFromScene(QPointF(0, area.bottom()));
  const int left = static_cast<int>(std::floor(std::min(a, b))) - kRoom;
  const int right = static_cast<int>(std::ceil(std::max(a, b))) + kRoom;
  viewport()->update(QRect(QPoint(left, top.y() - kRoom), QPoint(right, bottom.y() + kRoom)));
}

// A time goes through the chart into scene coordinates and through the view into viewport
// coordinates, which are those that update() takes.
double TimeChartView::xOf(double t) const {
  const QPointF scene = chart()->mapToPosition(QPointF(t, 0));
  return mapFromScene(scene).x();
}

void TimeChartView::setSpan(std::optional<TimeSpan> span) {
  const auto same = [](const std::optional<TimeSpan>& a, const std::optional<TimeSpan>& b) {
    return a.has_value() == b.has_value() && (!a || (a->from == b->from && a->to == b->to));
  };
  if (same(span, span_)) return;
  span_ = span;
  repaintAll();
}

// Drawn over the chart in this order: the tails, the span's shading, leg ends, run starts and
// lastly the cursor, so the cursor lies on top.
void TimeChartView::drawForeground(QPainter* painter, const QRectF& exposed) {
  nav::FpFlagsGuard keepFlags;
  const QRectF area = chart()->plotArea();
  const auto at = [&](double t) { return chart()->mapToPosition(QPointF(t, 0)).x(); };
  // A line wholly outside the part painted again is left out.
  const auto reaches = [&](QPointF a, QPointF b) {
    return QRectF(a, b).normalized().adjusted(-3, -3, 3, 3).intersects(exposed);
  };
  painter->save();
  // The tails are kept in value coordinates and mapped at each paint, so they follow any change of
  // the axes.
  if (!tails_.empty()) {
    // Clipped to the plot area as the chart clips its lines.
    painter->setClipRect(area);
    for (const Tail& t : tails_) {
      painter->setPen(t.pen);
      for (qsizetype i = 1; i < t.points.size(); ++i) {
        const QPointF a = chart()->mapToPosition(t.points[i - 1]), b = chart()->mapToPosition(t.points[i]);
        if (reaches(a, b)) painter->drawLine(a, b);
      }
    }
  }
  // One pixel wider than the plot area, so that a mark at time 0 or at the axis's end is not cut
  // in half.
  painter->setClipRect(area.adjusted(-1, 0, 1, 0));
  if (span_) {
    painter->fillRect(QRectF(QPointF(at(span_->from), area.top()), QPointF(at(span_->to), area.bottom())),
                      QColor(0, 110, 220, 45));
  }
  const auto mark = [&](double t) {
    const QPointF top(at(t), area.top()), bottom(at(t), area.bottom());
    if (reaches(top, bottom)) painter->drawLine(top, bottom);
  };
  painter->setPen(pen(FlightColours::legEnd, 1, Qt::DashLine));
  for (double t : legEnds_) mark(t);
  painter->setPen(pen(FlightColours::runStart, 1.5));
  for (double t : runStarts_) mark(t);
  painter->setPen(pen(FlightColours::cursor, 2));
  painter->drawLine(QPointF(at(cursor_), area.top()), QPointF(at(cursor_), area.bottom()));
  painter->restore();
}

double TimeChartView::timeAt(QPointF viewPoint) const {
  nav::FpFlagsGuard keepFlags;
  const QRectF area = chart()->plotArea();
  QPointF scene = mapToScene(viewPoint.toPoint());
  // A press or drag beyond the plot's edges gives the axis's first or last time, never one outside
  // the axis.
  scene.setX(std::clamp(scene.x(), area.left(), area.right()));
  return chart()->mapToValue(scene).x();
}

void TimeChartView::mousePressEvent(QMouseEvent* event) {
  const QPointF scene = mapToScene(event->position().toPoint());
  // Only a left press inside the plot area starts a click or drag; others, on the legend or title,
  // go to the chart view.
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(scene)) {
    pressedAt_ = event->position();
    dragging_ = false;
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void TimeChartView::dragTo(QPointF viewPoint) {
  const double a = timeAt(*pressedAt_), b = timeAt(viewPoint);
  emit spanChosen(std::min(a, b), std::max(a, b));
}

void TimeChartView::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_ && (event->buttons() & Qt::LeftButton)) {
    // A pointer that moved no further than a click's wobble still clicks.
    if (!dragging_ && std::abs(event->position().x() - pressedAt_->x()) >= QApplication::startDragDistance())
      dragging_ = true;
    if (dragging_) dragTo(event->position());
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void TimeChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedAt_ && event->button() == Qt::LeftButton) {
    // A click reports the time where the button went down, not where it came up.
    if (dragging_)
      dragTo(event->position());
    else
      emit timeChosen(timeAt(*pressedAt_));
    pressedAt_.reset();
    dragging_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void TimeChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF scene = mapToScene(event->position().toPoint());
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(scene)) {
    // Qt sends this in place of the second press; clearing the press keeps the release that
    // follows from also choosing a time.
    pressedAt_.reset();
    dragging_ = false;
    emit wholeFlightChosen();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

// ---- The window ----

FlightViewWindow::FlightViewWindow(FlightViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setWindowTitle(QStringLiteral("navsim — vue de vol"));
  setToolTip(QStringLiteral("La vue de vol : le plan et la trajectoire, et les courbes du vol en fonction du "
                            "temps (touche F3 dans la fenêtre principale)."));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  position_ = new QLabel(this);
  position_->setObjectName(QStringLiteral("position"));
  position_->setToolTip(QStringLiteral("L'instant montré : temps de session, étape en cours."));
  top->addWidget(position_, 1);
  follow_ = new QPushButton(QStringLiteral("suivre"), this);
  follow_->setObjectName(QStringLiteral("suivre"));
  follow_->setToolTip(QStringLiteral("Montre à nouveau le dernier instant du vol, au fil des cycles."));
  connect(follow_, &QPushButton::clicked, this, [this] {
    model_.followLatest();
    // Shown at once, without waiting for the next timer tick.
    showCursor();
  });
  top->addWidget(follow_);
  compare_ = new QPushButton(QStringLiteral("comparer…"), this);
  compare_->setObjectName(QStringLiteral("comparer"));
  compare_->setToolTip(QStringLiteral("Ouvre un second vol (journal de session ou table de télémétrie CSV) et le "
                                      "trace en tirets par-dessus celui-ci, les deux comptés depuis leur début, "
                                      "avec leurs écarts."));
  connect(compare_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Vol à comparer"), QString(),
        QStringLiteral("Journaux et télémétrie (*%1 *.csv);;Tous les fichiers (*)").arg(kJournalExtension));
    if (!path.isEmpty()) compareWith(path);
  });
  top->addWidget(compare_);
  removeOverlay_ = new QPushButton(QStringLiteral("retirer"), this);
  removeOverlay_->setObjectName(QStringLiteral("retirer"));
  removeOverlay_->setToolTip(QStringLiteral("Retire le vol comparé de la vue, avec ses écarts."));
  // Enabled once a flight is compared or a comparison failed.
  removeOverlay_->setEnabled(false);
  connect(removeOverlay_, &QPushButton::clicked, this, &FlightViewWindow::removeOverlay);
  top->addWidget(removeOverlay_);
  auto* save = new QPushButton(QStringLiteral("enregistrer l'image…"), this);
  save->setObjectName(QStringLiteral("enregistrer"));
  save->setToolTip(QStringLiteral("Enregistre la vue telle qu'elle est (le plan et les courbes) en image PNG ou SVG, "
                                  "selon l'extension du nom donné."));
  connect(save, &QPushButton::clicked, this, &FlightViewWindow::saveImage);
  top->addWidget(save);
  auto* editPlan = new QPushButton(QStringLiteral("éditer le plan"), this);
  editPlan->setObjectName(QStringLiteral("editerPlan"));
  editPlan->setToolTip(QStringLiteral("Ouvre l'éditeur du plan de vol (touche F11 dans la fenêtre principale)."));
  connect(editPlan, &QPushButton::clicked, this, &FlightViewWindow::editPlanRequested);
  top->addWidget(editPlan);
  outer->addLayout(top);
  comparison_ = new QLabel(this);
  comparison_->setObjectName(QStringLiteral("comparaison"));
  comparison_->setToolTip(QStringLiteral("Le vol comparé, en tirets, et ses écarts avec ce vol sur leur temps commun "
                                         "(depuis le début de chacun) : altitude et position horizontale (nord, est), "
                                         "moyenne quadratique et plus grand écart ; ergols restants (comburant et "
                                         "carburant) à la fin de chacun, le comparé moins ce vol."));
  comparison_->setWordWrap(true);
  comparison_->hide();
  outer->addWidget(comparison_);

  auto* split = view_ = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  plan_ = new PlanView(split);
  connect(plan_, &PlanView::timeChosen, this, &FlightViewWindow::timeChosen);
  auto* column = new QWidget(split);
  auto* charts = new QVBoxLayout(column);
  charts->setContentsMargins(0, 0, 0, 0);
  charts->setSpacing(0);
  for (const Graph& g : graphs()) {
    auto* chart = new QChart;
    chart->setTitle(g.title);
    // The legend in one row above the plot: the engines' eight lines are
    // more than a graph's height holds one under the other, and beside the
    // plot a legend would leave the others' names too little room.
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(QFont(chart->legend()->font().family(), 7));
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    // Time labels in whole seconds; values in the shortest form.
    ax->setLabelFormat(QStringLiteral("%.0f"));
    ay->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    // The theme's 1 px lines of the grid and the axes as cosmetic pens, which
    // draw the same pixels: a line item of another pen measures its outline
    // by stroking it whenever a repaint looks for what it crosses.
    for (QValueAxis* axis : {ax, ay}) {
      for (auto [get, set] : {std::pair{&QValueAxis::gridLinePen, &QValueAxis::setGridLinePen},
                              std::pair{&QValueAxis::minorGridLinePen, &QValueAxis::setMinorGridLinePen},
                              std::pair{&QValueAxis::linePen, &QValueAxis::setLinePen}}) {
        QPen p = (axis->*get)();
        // Only the theme's 1 px pens become width 0, Qt's cosmetic one-pixel pen; other widths are
        // kept.
        if (p.widthF() == 1) p.setWidthF(0);
        (axis->*set)(p);
      }
    }
    // Series are added in the order graphs() lists them, which rebuildSeries relies on when it
    // indexes them with k.
    for (const Line& l : g.lines) {
      auto* s = new QLineSeries;
      s->setName(l.name);
      s->setPen(pen(l.colour, 1.5));
      chart->addSeries(s);
      s->attachAxis(ax);
      s->attachAxis(ay);
    }
    for (const StepLine& l : g.steps) {
      auto* s = new QLineSeries;
      s->setName(l.name);
      s->setPen(pen(l.colour, 1.5, Qt::DashLine));
      chart->addSeries(s);
      s->attachAxis(ax);
      s->attachAxis(ay);
    }
    auto* view = new TimeChartView(chart, column);
    view->setToolTip(g.tip + kChartMouseTip);
    connect(view, &TimeChartView::timeChosen, this, &FlightViewWindow::timeChosen);
    // dragTo always gives from ≤ to.
    connect(view, &TimeChartView::spanChosen, this,
            [this](double from, double to) { chooseSpan(TimeSpan{from, to}); });
    connect(view, &TimeChartView::wholeFlightChosen, this, [this] { chooseSpan(std::nullopt); });
    charts->addWidget(view, 1);
    charts_.push_back(view);
  }
  split->addWidget(plan_);
  split->addWidget(column);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  // Two fifths for the plan, three for the graphs from the start too (the
  // stretch shares out only what a resize adds).
  split->setSizes({2000, 3000});
  outer->addWidget(split, 1);
  resize(1300, 800);

  poll_.setInterval(kRefreshMs);
  // Nothing to draw while the window is hidden; showing it refreshes it.
  connect(&poll_, &QTimer::timeout, this, [this] {
    // Each tick is cheap when nothing changed: refresh compares a few saved values.
    if (isVisible()) refresh();
  });
  poll_.start();
}

// Three things rebuild the series: a new model revision, a run starting or ending, and a new graph
// width; a moved cursor or follow state only redraws the cursor. beforeRefresh, when set, is
// called first.
void FlightViewWindow::refresh() {
  if (beforeRefresh) beforeRefresh();
  if (model_.revision() != shownRevision_ || model_.inRun() != shownInRun_ || graphColumns() != drawn_.columns) {
    shownRevision_ = model_.revision();
    shownInRun_ = model_.inRun();
    // The plot areas move only when a value axis's labels change.
    const bool valuesMoved = rebuildSeries();
    showCursor();
    showComparison();
    if (valuesMoved) alignPlotAreas();
  } else if (model_.cursor() != shownCursor_ || model_.following() != shownFollowing_) {
    showCursor();
  }
}

// Brings every graph up to date with the model and returns whether any value axis changed its
// range or ticks, which moves plot areas. Samples appended on an unchanged axis extend the lines;
// any other change redraws them whole.
bool FlightViewWindow::rebuildSeries() {
  nav::FpFlagsGuard keepFlags;
  const auto& samples = model_.samples();
  const auto& legs = model_.legs();
  const std::vector<double> runStarts = model_.runStarts();
  const std::vector<double>& legEnds = model_.legEnds();
  QValueAxis niceAxis;
  bool valuesMoved = false;
  // Legs are numbered from 1; leg 0 or a number past the list gives no leg.
  const auto legOf = [&](int leg) -> const ViewLeg* {
    return leg >= 1 && static_cast<size_t>(leg) <= legs.size() ? &legs[static_cast<size_t>(leg) - 1] : nullptr;
  };
  // At least one second, so an empty or brief flight still has an axis of some width.
  double end = std::max(model_.duration(), 1.0);
  // The compared flight, shifted to start with this one, may last longer and lengthen the axis.
  if (!overlay_.empty()) end = std::max(end, overlayShift() + overlay_.back().time - overlay_.front().time);
  // A flight in progress reaches past its end; a finished one fills the axis.
  if (model_.inRun()) end = liveTimeAxisEnd(end);
  const int columns = graphColumns();
  // New samples at the end of those drawn, on the same axis and columns, add
  // to the lines; anything else draws them again.
  const bool whole = model_.rewrites() != drawn_.rewrites || end != drawn_.end || columns != drawn_.columns ||
                     samples.size() < drawn_.samples;
  const bool grown = whole || samples.size() != drawn_.samples;
  const bool overlayAgain = whole || overlayVersion_ != drawn_.overlayVersion || overlayShift() != drawn_.overlayShift;
  if (lines_.size() != graphs().size()) lines_.resize(graphs().size());
  const bool flying = model_.inRun();
  for (size_t gi = 0; gi < graphs().size(); ++gi) {
    const Graph& g = graphs()[gi];
    QChart* chart = charts_[gi]->chart();
    const QList<QAbstractSeries*> series = chart->series();
    std::vector<ColumnLine>& lines = lines_[gi];
    // A whole rebuild starts every line from nothing, with its open column at sample 0.
    if (whole) lines.assign(g.lines.size(), ColumnLine{});
    // Where the lines changed from: the point before their open column, or
    // before the points their chart line took.
    double changedFrom = std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const auto add = [&](double v) {
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    };
    size_t k = 0;
    std::vector<TimeChartView::Tail> tails;
    for (size_t li = 0; li < g.lines.size(); ++li) {
      ColumnLine& line = lines[li];
      auto* s = static_cast<QLineSeries*>(series[static_cast<qsizetype>(k++)]);
      if (grown) {
        // The segment from the sample before the open column into it changes too, so the repaint
        // starts there.
        changedFrom = std::min(changedFrom, line.openFirst > 0 ? samples[line.openFirst - 1].time : 0.0);
        const Line& l = g.lines[li];
        line.extend(samples.size(), [&](size_t i) { return QPointF(samples[i].time, l.value(samples[i])); }, end,
                    columns);
      }
      // While a run flies, the chart's line takes the closed columns' points
      // once its tail is long; otherwise it has them all.
      const qsizetype take = !flying                                    ? line.points.size()
                             : whole || line.points.size() - line.inSeries > kTailPoints ? line.openAt
                                                                                          : line.inSeries;
      // The count test also catches a series whose points differ from what the line last gave it.
      if (take != line.inSeries || whole || s->count() != take) {
        changedFrom = std::min(changedFrom, line.inSeries > 0 ? line.points[line.inSeries - 1].x() : 0.0);
        line.inSeries = take;
        s->replace(line.points.mid(0, take));
      }
      if (line.inSeries < line.points.size())
        tails.push_back({s->pen(), line.points.mid(std::max<qsizetype>(0, line.inSeries - 1))});
      // The value range covers the tail too, so it stays inside the axis.
      for (const QPointF& p : line.points) add(p.y());
    }
    charts_[gi]->setTails(std::move(tails));
    // Step lines: the leg's value from the sample where the leg begins.
    for (const StepLine& l : g.steps) {
      auto* s = static_cast<QLineSeries*>(series[static_cast<qsizetype>(k++)]);
      if (grown) {
        QList<QPointF> pts;
        for (size_t i = 0; i < samples.size(); ++i) {
          // Example: leg 1 from t = 0 with a limit of 100, leg 2 from t = 10 with 50 gives (0,
          // 100), (10, 100), (10, 50), then the last sample at 50, so every change is a vertical
          // step; a run's start counts as a change too.
          const bool change = i == 0 || samples[i].leg != samples[i - 1].leg || samples[i].run != samples[i - 1].run;
          if (!change && i + 1 != samples.size()) continue;
          const ViewLeg* leg = legOf(samples[i].leg);
          if (change && i > 0 && !pts.isEmpty()) pts.append({samples[i].time, pts.back().y()});
          // A sample on no leg adds no point, but the next change still closes the previous value
          // at its time.
          if (!leg) continue;
          pts.append({samples[i].time, l.value(*leg)});
        }
        s->replace(pts);
      }
      for (const QPointF& p : s->points()) add(p.y());
    }
    rebuildOverlaySeries(gi, overlayAgain, end, columns, lo, hi);
    // No finite value at all (false also when both are infinite): an arbitrary 0 to 1 range.
    if (!(lo <= hi)) {
      lo = 0;
      hi = 1;
    }
    // A flat line gets one unit on each side, so the axis has a height.
    if (hi - lo < 1e-9) {
      lo -= 1;
      hi += 1;
    }
    // Example: values from 0 to 100 give -5 to 105 before applyNiceNumbers rounds it.
    const double pad = (hi - lo) * 0.05;
    auto* ax = static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    auto* ay = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    bool moved = false;
    if (ax->min() != 0 || ax->max() != end) {
      ax->setRange(0, end);
      moved = true;
    }
    // The round range worked out on an axis of no chart, where a change
    // lays nothing out; the graph's axis changes only when it differs (each
    // change lays out and measures every label again).
    niceAxis.setTickCount(ay->tickCount());
    niceAxis.setRange(lo - pad, hi + pad);
    niceAxis.applyNiceNumbers();
    if (niceAxis.tickCount() != ay->tickCount() || niceAxis.min() != ay->min() || niceAxis.max() != ay->max()) {
      ay->setTickCount(niceAxis.tickCount());
      ay->setRange(niceAxis.min(), niceAxis.max());
      valuesMoved = moved = true;
    }
    charts_[gi]->setMarks(runStarts, legEnds);
    // A change of axes or overlay repaints the whole graph; otherwise only the strip from where
    // the lines changed to the flight's end.
    if (whole || moved || overlayAgain)
      charts_[gi]->repaintAll();
    else if (grown || std::isfinite(changedFrom))
      charts_[gi]->repaintTimes(std::min(changedFrom, model_.duration()), model_.duration());
  }
  // What is compared on the next call to tell an extension from a change that needs everything
  // drawn again.
  drawn_ = {model_.rewrites(), samples.size(), end, columns, overlayVersion_, overlayShift()};
  return valuesMoved;
}

int FlightViewWindow::graphColumns() const {
  // The graph's whole width: at least its plot area's pixel columns.
  return std::max(1, charts_.front()->width());
}

// Keeps one dashed series per graph line for the compared flight, made when one first appears and
// removed with it. The overlay is thinned whole each time it must change, and its values widen lo
// and hi so the axis holds both flights.
void FlightViewWindow::rebuildOverlaySeries(size_t gi, bool again, double end, int columns, double& lo, double& hi) {
  const Graph& g = graphs()[gi];
  QChart* chart = charts_[gi]->chart();
  if (overlaySeries_.size() < charts_.size()) overlaySeries_.resize(charts_.size());
  std::vector<QLineSeries*>& lines = overlaySeries_[gi];
  if (overlay_.empty()) {
    for (QLineSeries* s : lines) {
      chart->removeSeries(s);
      delete s;
    }
    lines.clear();
    return;
  }
  if (lines.empty()) {
    again = true;
    for (size_t i = 0; i < g.lines.size(); ++i) {
      auto* s = new QLineSeries;
      s->setName(QStringLiteral("vol comparé"));
      s->setPen(pen(FlightColours::overlay, 1.2, Qt::DashLine));  // the plan view's colour for it
      chart->addSeries(s);
      // Attached to the chart's axes, x and y, as the graph's own lines are.
      for (QAbstractAxis* axis : chart->axes()) s->attachAxis(axis);
      // One legend entry for the compared flight.
      if (i > 0)
        for (QLegendMarker* m : chart->legend()->markers(s)) m->setVisible(false);
      lines.push_back(s);
    }
  }
  // Example: this flight starting at t = 12 and the compared one at t = 3 gives a shift of 9, so
  // both begin at 12 on the axis.
  const double shift = overlayShift() - overlay_.front().time;
  for (size_t li = 0; li < g.lines.size(); ++li) {
    if (again) {
      ColumnLine line;
      const Line& l = g.lines[li];
      line.extend(overlay_.size(), [&](size_t i) { return QPointF(overlay_[i].time + shift, l.value(overlay_[i])); },
                  end, columns);
      lines[li]->replace(line.points);
    }
    for (const QPointF& p : lines[li]->points())
      if (std::isfinite(p.y())) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
      }
  }
}

// With no samples of its own the overlay keeps its own times, a shift of zero.
double FlightViewWindow::overlayShift() const {
  // Both flights counted from their own first sample.
  if (!model_.samples().empty()) return model_.samples().front().time;
  return overlay_.empty() ? 0 : overlay_.front().time;
}

bool FlightViewWindow::compareWith(const QString& path) {
  std::vector<ViewSample> samples;
  std::string problem = readComparedFlight(path.toStdString(), samples);
  // A file read without error but with no cycle is still refused.
  if (problem.empty() && samples.empty()) problem = "aucun cycle de vol";
  if (!problem.empty()) {
    // A failed reading leaves any flight compared before in place; the message is shown above it.
    overlayProblem_ = QStringLiteral("comparer : %1 ne donne pas de vol (%2)")
                          .arg(QFileInfo(path).fileName(), QString::fromStdString(problem));
    removeOverlay_->setEnabled(true);  // which takes the message away too
    showComparison();
    return false;
  }
  overlay_ = std::move(samples);
  ++overlayVersion_;
  overlayName_ = QFileInfo(path).fileName();
  overlayProblem_.clear();
  removeOverlay_->setEnabled(true);
  // Forces refresh to rebuild, as the model's revision alone would not have changed.
  shownRevision_ = -1;
  refresh();
  return true;
}

void FlightViewWindow::removeOverlay() {
  overlay_.clear();
  ++overlayVersion_;
  overlayName_.clear();
  overlayProblem_.clear();
  removeOverlay_->setEnabled(false);
  shownRevision_ = -1;
  refresh();
}

void FlightViewWindow::showComparison() {
  nav::FpFlagsGuard keepFlags;
  QString text = overlayProblem_;
  if (!overlay_.empty()) {
    if (!text.isEmpty()) text += QStringLiteral("\n");
    text += QStringLiteral("vol comparé (tirets) : %1").arg(overlayName_);
    // The statistics are shown only when compareFlights gives a result; with none there is nothing
    // of this flight to compare yet.
    if (const auto c = compareFlights(model_.samples(), overlay_)) {
      const auto m = [](double v) { return QString::number(v, 'f', 1); };
      QString propellant = m(c->propellantDifference);
      // A difference of 12.34 shows as "+12.3", so the sign is always written.
      if (!propellant.startsWith(QLatin1Char('-'))) propellant.prepend(QLatin1Char('+'));
      text += QStringLiteral(" — sur %1 s communes : altitude écart moyen quadratique %2 m, max %3 m ; position "
                             "horizontale écart moyen quadratique %4 m, max %5 m ; ergols restants à la fin %6 kg")
                  .arg(m(c->commonTime), m(c->altitudeRms), m(c->altitudeMax), m(c->horizontalRms),
                       m(c->horizontalMax), propellant);
    } else {
      text += QStringLiteral(" — pas encore de vol ici à comparer");
    }
  }
  comparison_->setText(text);
  comparison_->setVisible(!text.isEmpty());
}

void FlightViewWindow::chooseSpan(std::optional<TimeSpan> span) {
  model_.setSpan(span);
  showCursor();
}

// Saves the cursor and follow state that refresh compares, then sends the cursor and span to every
// graph and makes the plan scene again with the compared flight's points inside the span.
void FlightViewWindow::showCursor() {
  nav::FpFlagsGuard keepFlags;
  shownCursor_ = model_.cursor();
  shownFollowing_ = model_.following();
  for (TimeChartView* v : charts_) {
    v->setCursorTime(shownCursor_);
    v->setSpan(model_.span());
  }
  PlanScene scene = planSceneOf(model_);
  if (!overlay_.empty()) {
    // The compared flight in the same span as this one's track.
    const double shift = overlayShift() - overlay_.front().time;
    for (const ViewSample& o : overlay_) {
      const double t = o.time + shift;
      // The 1e-9 tolerance keeps points lying on the span's ends despite rounding in the shift.
      if (model_.span() && (t < model_.span()->from - 1e-9 || t > model_.span()->to + 1e-9)) continue;
      scene.overlay.push_back(QPointF(o.east, o.north));
    }
  }
  plan_->setScene(std::move(scene));
  const ViewSample* s = model_.atCursor();
  position_->setText(s ? QStringLiteral("t = %1 s, étape %2, vol %3")
                             .arg(s->time, 0, 'f', 1)
                             .arg(s->leg)
                             .arg(s->run + 1)
                       : QStringLiteral("aucun vol"));
  // The button is useful only when the view stopped following the latest cycle.
  follow_->setEnabled(!model_.following());
}

void FlightViewWindow::setFollowsReplay(bool on) { follow_->setVisible(!on); }

// Two passes: with zero margins each chart's plot area is measured, then each gets side margins
// that bring its area to the rightmost left edge and the leftmost right edge. Example: plot areas
// starting at x = 40 and 55 give the first a left margin of 15.
void FlightViewWindow::alignPlotAreas() {
  // Each graph laid out with its own margins, then the ones whose axis labels
  // are narrower get that much more margin, so that one time stands at one x
  // in all of them.
  std::vector<QRectF> areas;
  double left = 0, right = std::numeric_limits<double>::infinity();
  for (TimeChartView* v : charts_) {
    QGraphicsLayout* layout = v->chart()->layout();
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout works on the chart's own size, which must match the view's before the areas are
    // measured.
    v->chart()->resize(v->size());
    layout->activate();
    areas.push_back(v->chart()->plotArea());
    left = std::max(left, areas.back().left());
    right = std::min(right, areas.back().right());
  }
  for (size_t i = 0; i < charts_.size(); ++i) {
    QGraphicsLayout* layout = charts_[i]->chart()->layout();
    layout->setContentsMargins(left - areas[i].left(), 0, areas[i].right() - right, 0);
    layout->activate();
    charts_[i]->repaintAll();
  }
}

void FlightViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Deferred to the event loop, after the resize has laid out the charts.
  QTimer::singleShot(0, this, &FlightViewWindow::alignPlotAreas);
}

void FlightViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
  QTimer::singleShot(0, this, &FlightViewWindow::alignPlotAreas);
}

// Renders the splitter (plan and graphs) at its present size into the named file; the kind goes by
// the extension, in any case. Visible buttons in the plan view are hidden for the picture and
// shown again afterwards, whether or not the write succeeded.
std::optional<std::string> FlightViewWindow::saveView(const std::string& path) {
  const QString name = QString::fromStdString(path);
  const bool svg = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  if (!svg && !name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    return "the picture must be a .png or .svg file: '" + path + "'";
  nav::FpFlagsGuard keepFlags;
  // The view without the plan view's "ajuster" button over it.
  const QList<QPushButton*> buttons = plan_->findChildren<QPushButton*>();
  std::vector<QPushButton*> hidden;
  for (QPushButton* b : buttons)
    if (b->isVisible()) {
      b->hide();
      hidden.push_back(b);
    }
  const QSize size = view_->size();
  bool ok = true;
  std::string error;
  if (svg) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
      error = file.errorString().toStdString();
    } else {
      QSvgGenerator generator;
      generator.setOutputDevice(&file);
      generator.setSize(size);
      generator.setViewBox(QRect(QPoint(0, 0), size));
      generator.setTitle(QStringLiteral("navsim — vue de vol"));
      QPainter painter(&generator);
      view_->render(&painter);
      ok = painter.end() && file.commit();
      if (!ok) error = file.errorString().toStdString();
    }
  } else {
    QImage image(size, QImage::Format_RGB32);
    // The image's pixels start undefined; white is the background under what the widgets leave
    // unpainted.
    image.fill(Qt::white);
    QPainter painter(&image);
    view_->render(&painter);
    painter.end();
    if (!nav::saveQtPng(image, path)) error = "cannot write '" + path + "'";
  }
  for (QPushButton* b : hidden) b->show();
  if (!error.empty()) return error;
  return std::nullopt;
}

void FlightViewWindow::saveImage() {
  QString name = askImageFile ? askImageFile()
                              : QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer l'image de la vue"),
                                                             QStringLiteral("vue-de-vol.png"),
                                                             QStringLiteral("Images (*.png *.svg)"));
  if (name.isEmpty()) return;
  // A name with no extension gets ".png"; any other extension is refused by saveView.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".png");
  if (const std::optional<std::string> error = saveView(name.toStdString()))
    nav::showErrorBox(this, "Impossible d'enregistrer l'image '" + name.toStdString() + "' : " + *error);
}

// Draws the view at a given cursor time and span, in a window never shown on screen, at the
// snapshot size. Showing it lays it out and calls refresh; processEvents then runs the queued
// plot-area alignment, and the explicit refresh and alignment settle it before the picture is
// taken.
std::optional<std::string> saveViewSnapshot(FlightViewModel& model, double at, std::optional<TimeSpan> span,
                                            const std::string& path) {
  model.setCursor(at);
  model.setSpan(span);
  FlightViewWindow window(model);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.setFollowsReplay(true);
  window.resize(kViewSnapshotWidth, kViewSnapshotHeight);
  window.show();  // lays the window out, and draws the model in it
  QCoreApplication::processEvents();
  window.refresh();
  window.alignPlotAreas();
  return window.saveView(path);
}

// Replays a whole journal against a canvas and board that draw nothing, with the model observing
// the form so it takes every cycle. The observer is unset before the form is destroyed, and the
// form's trajectoire file is closed.
void flyJournalInto(const Journal& journal, FlightViewModel& model) {
  auto form = std::make_unique<TForm1>();
  nav::NullCanvas canvas;
  NullBoard board;
  ReplayHost host(canvas, board, nullptr);
  SessionReplay replay(journal, *form, host);
  form->observer = &model;
  replay.toEnd();
  form->observer = nullptr;
  form->trajectoire.close();
}

// Fills `samples` with the compared flight and returns an empty text, or the reason it could not;
// samples are cleared first, so a failure leaves none.
std::string readComparedFlight(const std::string& path, std::vector<ViewSample>& samples) {
  samples.clear();
  {
    // A journal starts with its magic word; anything else is read as telemetry.
    std::ifstream in(path, std::ios::binary);
    std::string start(std::strlen(kJournalMagic), '\0');
    // A file shorter than the magic word fails the read and goes to the telemetry reader as well.
    if (!in || !in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != kJournalMagic)
      return readTelemetryFlight(path, samples);
  }
  Journal journal;
  std::string error;
  if (!readJournal(path, journal, error)) return error;
  // The presses write their files (the plan, the engine files, the logs)
  // where they fly: a folder of their own, not the user's.
  QTemporaryDir scratch;
  if (!scratch.isValid()) return "no scratch folder: " + scratch.errorString().toStdString();
  struct InFolder {
    std::filesystem::path before;
    std::error_code ec;
    explicit InFolder(const std::string& folder) : before(std::filesystem::current_path(ec)) {
      if (!ec) std::filesystem::current_path(folder, ec);
    }
    ~InFolder() {
      std::error_code back;
      std::filesystem::current_path(before, back);
    }
  } there(scratch.path().toStdString());
  // A failed change of folder refuses the replay rather than write into the user's folder.
  if (there.ec) return "no scratch folder: " + there.ec.message();
  FlightViewModel model;
  nav::FpFlagsGuard keepFlags;
  flyJournalInto(journal, model);
  samples = model.samples();
  return {};
}

}  // namespace navsim
