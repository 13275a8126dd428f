#include "navsim/flightview/qt/flightfigure.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "common/fpfault.h"
#include "common/outputfile.h"
#include "common/qt/qtsupport.h"
#include "common/telemetry.h"
#include "navsim/widgets/flightcolours.h"

namespace navsim {

namespace {

// The most points a line's tail (drawn over the chart, not by it) takes
// before the chart's line takes them: about five seconds of a run.
constexpr qsizetype kTailPoints = 25;

}  // namespace

namespace {

// The time axis's end while a run flies: the next multiple of a round step
// (1, 2 or 5 times a power of ten, at least a quarter of the flight) past its
// end, so that the axis, whose every change lays out and measures all the
// labels of the four graphs again, changes a few times a flight and not at
// every refresh. It never shrinks as the flight grows.
double liveTimeAxisEnd(double duration) {
  double step = 1;
  for (double decade = 1; step * 4 < duration; decade *= 10)
    for (double m : {1.0, 2.0, 5.0}) {
      step = m * decade;
      if (step * 4 >= duration) break;
    }
  return (std::floor(duration / step) + 1) * step;
}

// The time axis's tick interval: 1, 2 or 5 times a power of ten, the
// largest that gives at least five intervals over `end` seconds (at least 1 s).
double roundTimeStep(double end) {
  double step = 1;
  for (double decade = 1; decade * 5 <= end; decade *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (m * decade * 5 <= end) step = m * decade;
  return step;
}

// What the mouse does in every graph, after the graph's own tooltip.
const QString kChartMouseTip = QStringLiteral(
    "\nUn clic montre cet instant (en relecture, la barre de relecture y va). Un glissé choisit un "
    "intervalle de temps : la vue en plan ne trace que cette partie de la trajectoire. Un double "
    "clic rend tout le vol.");

// The engine commands' names, as the telemetry columns call them.
constexpr size_t kFirstEngineColumn = 17;
static_assert(std::string_view(nav::kTelemetryColumns[kFirstEngineColumn].name) == "motzag" &&
                  std::string_view(nav::kTelemetryColumns[kFirstEngineColumn + kEngineCount - 1].name) == "motxrd",
              "the engine columns follow one another from motzag to motxrd");

// A leg's limit beside its quantity: the quantity's colour, lighter.
QColor limitColour(QColor c) {
  c.setAlpha(140);
  return c;
}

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

struct Graph {
  QString title;
  QString tip;
  std::vector<Line> lines;
  std::vector<StepLine> steps;
  // A quantity that cannot be negative (masses, engine commands): its axis
  // starts at 0 at the lowest, never below.
  bool floorZero = false;
};

const std::vector<Graph>& graphs() {
  static const std::vector<Graph> table = [] {
    std::vector<Graph> g;
    g.push_back({QStringLiteral("altitude (m)"),
                 QStringLiteral("Altitude du véhicule, et en tirets l'altitude prévue de l'étape en cours."),
                 {{QStringLiteral("altitude"), FlightColours::altitude,
                   [](const ViewSample& s) { return s.sample.altitude; }}},
                 {{QStringLiteral("altitude prévue"), limitColour(FlightColours::altitude),
                   [](const ViewLeg& l) { return l.to.altitude; }}}});
    g.push_back({QStringLiteral("vitesses (km/h)"),
                 QStringLiteral("Vitesses horizontale et verticale, et en tirets les limites de l'étape en cours."),
                 {{QStringLiteral("horizontale"), FlightColours::horizontal,
                   [](const ViewSample& s) { return s.horizontal; }},
                  {QStringLiteral("verticale"), FlightColours::vertical,
                   [](const ViewSample& s) { return s.sample.vz; }}},
                 {{QStringLiteral("limite horizontale"), limitColour(FlightColours::horizontal),
                   [](const ViewLeg& l) { return l.horizontalLimit; }},
                  {QStringLiteral("limite verticale"), limitColour(FlightColours::vertical),
                   [](const ViewLeg& l) { return l.verticalLimit; }}}});
    g.push_back({QStringLiteral("masses (kg)"),
                 QStringLiteral("Masse du véhicule, comburant et carburant restants."),
                 {{QStringLiteral("masse"), FlightColours::mass, [](const ViewSample& s) { return s.sample.mass; }},
                  {QStringLiteral("comburant"), FlightColours::oxidiser,
                   [](const ViewSample& s) { return s.sample.oxidiser; }},
                  {QStringLiteral("carburant"), FlightColours::fuel, [](const ViewSample& s) { return s.sample.fuel; }}},
                 {},
                 true});
    Graph engines{QStringLiteral("commandes des moteurs (N)"),
                  QStringLiteral("Les huit commandes des moteurs."),
                  {},
                  {},
                  true};
    for (int i = 0; i < kEngineCount; ++i)
      engines.lines.push_back({QString::fromUtf8(nav::kTelemetryColumns[kFirstEngineColumn + i].name),
                               FlightColours::engines[i],
                               [i](const ViewSample& s) { return s.sample.engines[i]; }});
    g.push_back(engines);
    return g;
  }();
  return table;
}

}  // namespace

// ---- The figure ----

FlightFigure::FlightFigure(FlightViewModel& model, QWidget* parent) : QSplitter(Qt::Horizontal, parent), model_(model) {
  setChildrenCollapsible(false);
  plan_ = new PlanView(this);
  connect(plan_, &PlanView::timeChosen, this, &FlightFigure::timeChosen);
  auto* column = new QWidget(this);
  auto* charts = new QVBoxLayout(column);
  charts->setContentsMargins(0, 0, 0, 0);
  charts->setSpacing(0);
  for (const Graph& g : graphs()) {
    auto* chart = new QChart;
    chart->setTitle(g.title);
    // No rounded box of the theme behind each graph, whose edges would
    // step with each graph's margins: the view's own ground, white from
    // edge to edge, one item less to paint at each refresh.
    chart->setBackgroundVisible(false);
    // The legend in one row above the plot: the engines' eight lines are
    // more than a graph's height holds one under the other, and beside the
    // plot a legend would leave the others' names too little room.
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(QFont(chart->legend()->font().family(), 7));
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    ax->setLabelFormat(QStringLiteral("%.0f"));
    // Ticks at round session times from 0, whatever the axis's end.
    ax->setTickType(QValueAxis::TicksDynamic);
    ax->setTickAnchor(0);
    ax->setTickInterval(roundTimeStep(1));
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
        if (p.widthF() == 1) p.setWidthF(0);
        (axis->*set)(p);
      }
    }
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
    connect(view, &TimeChartView::timeChosen, this, &FlightFigure::timeChosen);
    connect(view, &TimeChartView::spanChosen, this,
            [this](double from, double to) { chooseSpan(TimeSpan{from, to}); });
    connect(view, &TimeChartView::wholeFlightChosen, this, [this] { chooseSpan(std::nullopt); });
    charts->addWidget(view, 1);
    charts_.push_back(view);
  }
  addWidget(plan_);
  addWidget(column);
  setStretchFactor(0, 2);
  setStretchFactor(1, 3);
  // Two fifths for the plan, three for the graphs from the start too (the
  // stretch shares out only what a resize adds).
  setSizes({2000, 3000});
}

QStringList FlightFigure::graphTitles() {
  QStringList titles;
  for (const Graph& g : graphs()) titles << g.title;
  return titles;
}

void FlightFigure::showGraph(size_t graph, bool shown) {
  if (graph >= charts_.size()) return;
  charts_[graph]->setVisible(shown);
  QTimer::singleShot(0, this, &FlightFigure::alignPlotAreas);
}

void FlightFigure::keepGraphsReadable(int minimumHeight) {
  for (TimeChartView* c : charts_) c->setMinimumHeight(minimumHeight);
}

FlightFigure::Changes FlightFigure::refresh() {
  Changes changes;
  if (model_.revision() != shownRevision_ || model_.inRun() != shownInRun_ || graphColumns() != drawn_.columns) {
    shownRevision_ = model_.revision();
    shownInRun_ = model_.inRun();
    // The plot areas move only when a value axis's labels change.
    const bool valuesMoved = rebuildSeries();
    showCursor();
    if (valuesMoved) alignPlotAreas();
    changes.samples = changes.cursor = true;
  } else if (model_.cursor() != shownCursor_ || model_.following() != shownFollowing_) {
    showCursor();
    changes.cursor = true;
  }
  return changes;
}

bool FlightFigure::rebuildSeries() {
  nav::FpFlagsGuard keepFlags;
  const auto& samples = model_.samples();
  const auto& legs = model_.legs();
  const std::vector<double> runStarts = model_.runStarts();
  const std::vector<double>& legEnds = model_.legEnds();
  QValueAxis niceAxis;
  bool valuesMoved = false;
  const auto legOf = [&](int leg) -> const ViewLeg* {
    return leg >= 1 && static_cast<size_t>(leg) <= legs.size() ? &legs[static_cast<size_t>(leg) - 1] : nullptr;
  };
  double end = std::max(model_.duration(), 1.0);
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
      if (take != line.inSeries || whole || s->count() != take) {
        changedFrom = std::min(changedFrom, line.inSeries > 0 ? line.points[line.inSeries - 1].x() : 0.0);
        line.inSeries = take;
        s->replace(line.points.mid(0, take));
      }
      if (line.inSeries < line.points.size())
        tails.push_back({s->pen(), line.points.mid(std::max<qsizetype>(0, line.inSeries - 1))});
      for (const QPointF& p : line.points) add(p.y());
    }
    // Step lines: the leg's value from the sample where the leg begins.
    // While a run flies, the chart's line ends where the current leg
    // begins and the step on to the latest sample is a tail: the chart's
    // line then changes only when a leg ends, not at every refresh.
    for (const StepLine& l : g.steps) {
      auto* s = static_cast<QLineSeries*>(series[static_cast<qsizetype>(k++)]);
      QList<QPointF> pts;
      for (size_t i = 0; i < samples.size(); ++i) {
        const bool change =
            i == 0 || samples[i].sample.leg != samples[i - 1].sample.leg || samples[i].run != samples[i - 1].run;
        if (!change && i + 1 != samples.size()) continue;
        const ViewLeg* leg = legOf(samples[i].sample.leg);
        if (change && i > 0 && !pts.isEmpty()) pts.append({samples[i].time, pts.back().y()});
        if (!leg) continue;
        pts.append({samples[i].time, l.value(*leg)});
      }
      const qsizetype take = flying && pts.size() >= 2 ? pts.size() - 1 : pts.size();
      if (take < pts.size()) tails.push_back({s->pen(), pts.mid(take - 1)});
      pts.resize(take);
      if (s->points() != pts) {
        if (s->count() > 0) changedFrom = std::min(changedFrom, s->points().back().x());
        s->replace(pts);
      }
      for (const QPointF& p : pts) add(p.y());
    }
    charts_[gi]->setTails(std::move(tails));
    rebuildOverlaySeries(gi, overlayAgain, end, columns, lo, hi);
    if (!(lo <= hi)) {
      lo = 0;
      hi = 1;
    }
    if (hi - lo < 1e-9) {
      lo -= 1;
      hi += 1;
    }
    const double pad = (hi - lo) * 0.05;
    auto* ax = static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    auto* ay = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    bool moved = false;
    if (ax->min() != 0 || ax->max() != end) {
      // The range and the interval changed in the order that never makes
      // more ticks than the axis has before or after: each tick is a line
      // and a label the chart makes and measures.
      const double step = roundTimeStep(end);
      if (step >= ax->tickInterval()) {
        ax->setTickInterval(step);
        ax->setRange(0, end);
      } else {
        ax->setRange(0, end);
        ax->setTickInterval(step);
      }
      moved = true;
    }
    // The round range worked out on an axis of no chart, where a change
    // lays nothing out; the graph's axis changes only when it differs (each
    // change lays out and measures every label again).
    niceAxis.setTickCount(ay->tickCount());
    niceAxis.setRange(g.floorZero && lo >= 0 ? std::max(0.0, lo - pad) : lo - pad, hi + pad);
    niceAxis.applyNiceNumbers();
    if (niceAxis.tickCount() != ay->tickCount() || niceAxis.min() != ay->min() || niceAxis.max() != ay->max()) {
      ay->setTickCount(niceAxis.tickCount());
      ay->setRange(niceAxis.min(), niceAxis.max());
      valuesMoved = moved = true;
    }
    charts_[gi]->setMarks(runStarts, legEnds);
    if (whole || moved || overlayAgain)
      charts_[gi]->repaintAll();
    else if (grown || std::isfinite(changedFrom))
      charts_[gi]->repaintTimes(std::min(changedFrom, model_.duration()), model_.duration());
  }
  drawn_ = {model_.rewrites(), samples.size(), end, columns, overlayVersion_, overlayShift()};
  return valuesMoved;
}

int FlightFigure::graphColumns() const {
  // The graph's whole width: at least its plot area's pixel columns.
  return std::max(1, charts_.front()->width());
}

void FlightFigure::rebuildOverlaySeries(size_t gi, bool again, double end, int columns, double& lo, double& hi) {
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
      for (QAbstractAxis* axis : chart->axes()) s->attachAxis(axis);
      // One legend entry for the compared flight.
      if (i > 0)
        for (QLegendMarker* m : chart->legend()->markers(s)) m->setVisible(false);
      lines.push_back(s);
    }
  }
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

double FlightFigure::overlayShift() const {
  // Both flights counted from their own first sample.
  if (!model_.samples().empty()) return model_.samples().front().time;
  return overlay_.empty() ? 0 : overlay_.front().time;
}

void FlightFigure::setOverlay(std::vector<ViewSample> samples) {
  overlay_ = std::move(samples);
  ++overlayVersion_;
  shownRevision_ = -1;  // everything again at the next refresh
}

void FlightFigure::chooseSpan(std::optional<TimeSpan> span) {
  model_.setSpan(span);
  showCursor();
}

void FlightFigure::showCursor() {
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
      if (model_.span() && (t < model_.span()->from - 1e-9 || t > model_.span()->to + 1e-9)) continue;
      scene.overlay.push_back(QPointF(o.sample.east, o.sample.north));
    }
  }
  plan_->setScene(std::move(scene));
}

void FlightFigure::alignPlotAreas() {
  // Each graph's plot area as its own margins would lay it out: where it
  // lies less the margin it was given. The ones whose axis labels are
  // narrower get that much more margin, so that one time stands at one x in
  // all of them; a graph whose margins stay is not laid out again.
  struct Laid {
    double left, right;      // its own plot area, without the extra margin
    qreal marginLeft, marginRight;
  };
  std::vector<Laid> laid;
  double left = 0, right = std::numeric_limits<double>::infinity();
  for (TimeChartView* v : charts_) {
    QGraphicsLayout* layout = v->chart()->layout();
    if (v->chart()->size() != QSizeF(v->size())) v->chart()->resize(v->size());
    layout->activate();
    qreal l = 0, t = 0, r = 0, b = 0;
    layout->getContentsMargins(&l, &t, &r, &b);
    const QRectF area = v->chart()->plotArea();
    laid.push_back({area.left() - l, area.right() + r, l, r});
    left = std::max(left, laid.back().left);
    right = std::min(right, laid.back().right);
  }
  for (size_t i = 0; i < charts_.size(); ++i) {
    const qreal l = left - laid[i].left, r = laid[i].right - right;
    if (std::fabs(l - laid[i].marginLeft) < 1e-6 && std::fabs(r - laid[i].marginRight) < 1e-6) continue;
    QGraphicsLayout* layout = charts_[i]->chart()->layout();
    layout->setContentsMargins(l, 0, r, 0);
    layout->activate();
    charts_[i]->repaintAll();
  }
}

void FlightFigure::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  QTimer::singleShot(0, this, &FlightFigure::alignPlotAreas);
}

void FlightFigure::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  QTimer::singleShot(0, this, &FlightFigure::alignPlotAreas);
}


std::optional<std::string> saveWidgetPicture(QWidget& widget, const std::string& path, const QString& title,
                                             const QString& caption) {
  const QString name = QString::fromStdString(path);
  const bool svg = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  if (!svg && !name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    return "the picture must be a .png or .svg file: '" + path + "'";
  nav::FpFlagsGuard keepFlags;
  // The picture without the buttons over it (the plan view's "ajuster").
  std::vector<QPushButton*> hidden;
  for (QPushButton* b : widget.findChildren<QPushButton*>())
    if (b->isVisible()) {
      b->hide();
      hidden.push_back(b);
    }
  const int captionHeight = caption.isEmpty() ? 0 : widget.fontMetrics().height() + 8;
  const QSize size = widget.size() + QSize(0, captionHeight);
  const auto draw = [&](QPainter& painter) {
    if (captionHeight > 0) {
      painter.fillRect(QRect(0, 0, size.width(), captionHeight), Qt::white);
      painter.setPen(Qt::black);
      painter.setFont(widget.font());
      painter.drawText(QRect(6, 0, size.width() - 12, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    widget.render(&painter, QPoint(0, captionHeight));
  };
  std::optional<std::string> problem;
  if (svg) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    QPainter painter(&generator);
    draw(painter);
    problem = painter.end() ? nav::writeOutputFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))
                            : std::optional<std::string>("cannot draw the picture");
  } else {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    problem = nav::writeQtPng(std::move(image), path);
  }
  for (QPushButton* b : hidden) b->show();
  return problem;
}

std::optional<std::string> saveFigure(FlightViewModel& model, double at, std::optional<TimeSpan> span, QSize size,
                                      const QString& caption, const std::string& path) {
  model.setCursor(at);
  model.setSpan(span);
  QWidget page;
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.setAutoFillBackground(true);
  QPalette palette = page.palette();
  palette.setColor(QPalette::Window, Qt::white);
  page.setPalette(palette);
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!caption.isEmpty()) {
    auto* line = new QLabel(caption, &page);
    line->setWordWrap(true);
    line->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(line);
  }
  auto* figure = new FlightFigure(model, &page);
  layout->addWidget(figure, 1);
  page.resize(size);
  page.show();  // lays the page out
  QCoreApplication::processEvents();
  figure->refresh();
  figure->alignPlotAreas();
  return saveWidgetPicture(page, path, QStringLiteral("navsim — vue de vol"));
}

}  // namespace navsim
