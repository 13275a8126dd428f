#include "navsim/data/qt/flightplot.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/outputfile.h"
#include "common/speedband.h"
#include "navsim/core/guidance.h"
#include "navsim/data/flightview.h"
#include "navsim/data/qt/flightcolours.h"

namespace navsim {

namespace {

constexpr size_t kMaxPointsPerSeries = 3000;  // enough for the eye, light for the renderer
constexpr size_t kMaxLegMarks = 80;
constexpr double kLabelZ = 1000;  // above the chart's own items (axes, series, their labels)

// The session's points on one time line: each run starts where the one before
// it ended.
struct TimedPoint {
  double time;  // session time, s
  const TrackPoint* p;
};

std::vector<TimedPoint> sessionTimeline(const FlightSession& s, std::vector<double>& runStarts) {
  std::vector<TimedPoint> out;
  double offset = 0;
  for (const FlightSession::RunTrack& run : s.runs) {
    runStarts.push_back(offset);
    for (const TrackPoint& p : run.points) out.push_back({offset + p.t, &p});
    if (!run.points.empty()) offset += run.points.back().t;
  }
  return out;
}

size_t stride(size_t n) { return std::max<size_t>(1, (n + kMaxPointsPerSeries - 1) / kMaxPointsPerSeries); }

QPen pen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen p(c);
  p.setWidthF(width);
  p.setStyle(style);
  return p;
}

void hideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* m : chart->legend()->markers(series)) m->setVisible(false);
}

struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Padded by 5 %, never empty.
  Range padded() const {
    if (!(lo <= hi)) return {0, 1};
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(hi) * 0.05);
    return {lo - pad, hi + pad};
  }
};

// A round tick interval: 1, 2 or 5 times a power of ten, about a sixth of the span.
double niceStep(double span) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / 6;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

// An axis over exactly [lo, hi], ticks at round values.
QValueAxis* axis(QChart* chart, Qt::Alignment where, const QString& title, double lo, double hi) {
  auto* a = new QValueAxis;
  a->setTitleText(title);
  a->setRange(lo, hi);
  const double step = niceStep(hi - lo);
  a->setTickType(QValueAxis::TicksDynamic);
  a->setTickAnchor(0);
  a->setTickInterval(step);
  a->setLabelFormat(step < 1 ? QStringLiteral("%.2g") : QStringLiteral("%.0f"));
  chart->addAxis(a, where);
  return a;
}

void attach(QChart* chart, QAbstractSeries* s, QValueAxis* x, QValueAxis* y) {
  chart->addSeries(s);
  s->attachAxis(x);
  s->attachAxis(y);
}

QChart* newChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 2, 4, 2));
  chart->legend()->setAlignment(Qt::AlignTop);
  return chart;
}

struct Curve {
  QString name;
  QColor colour;
  double (*value)(const TrackPoint&);
};

// A chart of one or more quantities against session time, with the leg
// changes as dashed vertical lines and the run starts as solid ones.
QChart* timeChart(const QString& title, const QString& unit, const std::vector<Curve>& curves,
                  const std::vector<TimedPoint>& line, const std::vector<double>& legChanges,
                  const std::vector<double>& runStarts, double tEnd) {
  QChart* chart = newChart(title);
  Range y;
  for (const Curve& c : curves)
    for (const TimedPoint& tp : line) y.add(c.value(*tp.p));
  const Range yr = y.padded();
  QValueAxis* ax = axis(chart, Qt::AlignBottom, QStringLiteral("time, s"), 0, tEnd > 0 ? tEnd : 1);
  QValueAxis* ay = axis(chart, Qt::AlignLeft, unit, yr.lo, yr.hi);
  const auto vertical = [&](double t, const QColor& colour, Qt::PenStyle style) {
    auto* s = new QLineSeries;
    s->append(t, yr.lo);
    s->append(t, yr.hi);
    s->setPen(pen(colour, 1, style));
    attach(chart, s, ax, ay);
    hideFromLegend(chart, s);
  };
  for (size_t i = 0; i < legChanges.size() && i < kMaxLegMarks; ++i)
    vertical(legChanges[i], FlightColours::legEnd, Qt::DashLine);
  for (size_t i = 1; i < runStarts.size(); ++i) vertical(runStarts[i], FlightColours::runStart, Qt::SolidLine);
  const size_t step = stride(line.size());
  for (const Curve& c : curves) {
    auto* s = new QLineSeries;
    s->setName(c.name);
    QList<QPointF> pts;
    for (size_t i = 0; i < line.size(); i += step) pts.append({line[i].time, c.value(*line[i].p)});
    if (!line.empty() && (line.size() - 1) % step) pts.append({line.back().time, c.value(*line.back().p)});
    s->replace(pts);
    s->setPen(pen(c.colour, 2.5));
    attach(chart, s, ax, ay);
  }
  chart->legend()->setVisible(curves.size() > 1);
  return chart;
}

// The leg number as steps: it changes at the time of the first sample of the new leg.
QChart* legChart(const std::vector<TimedPoint>& line, const std::vector<double>& legChanges,
                 const std::vector<double>& runStarts, double tEnd) {
  QChart* chart = newChart(QStringLiteral("leg"));
  Range y;
  for (const TimedPoint& tp : line) y.add(tp.p->leg);
  Range yr = y.padded();
  yr.lo = std::floor(yr.lo - 0.5);
  yr.hi = std::ceil(yr.hi + 0.5);
  QValueAxis* ax = axis(chart, Qt::AlignBottom, QStringLiteral("time, s"), 0, tEnd > 0 ? tEnd : 1);
  QValueAxis* ay = axis(chart, Qt::AlignLeft, QStringLiteral("leg"), yr.lo, yr.hi);
  ay->setTickInterval(std::max(1.0, std::ceil((yr.hi - yr.lo) / 10)));
  for (size_t i = 0; i < legChanges.size() && i < kMaxLegMarks; ++i) {
    auto* s = new QLineSeries;
    s->append(legChanges[i], yr.lo);
    s->append(legChanges[i], yr.hi);
    s->setPen(pen(FlightColours::legEnd, 1, Qt::DashLine));
    attach(chart, s, ax, ay);
  }
  for (size_t i = 1; i < runStarts.size(); ++i) {
    auto* s = new QLineSeries;
    s->append(runStarts[i], yr.lo);
    s->append(runStarts[i], yr.hi);
    s->setPen(pen(FlightColours::runStart, 1));
    attach(chart, s, ax, ay);
  }
  auto* steps = new QLineSeries;
  QList<QPointF> pts;
  for (size_t i = 0; i < line.size(); ++i) {
    const double leg = line[i].p->leg;
    if (i == 0 || i + 1 == line.size() || leg != line[i - 1].p->leg) {
      if (i > 0 && leg != line[i - 1].p->leg) pts.append({line[i].time, static_cast<double>(line[i - 1].p->leg)});
      pts.append({line[i].time, leg});
    }
  }
  steps->replace(pts);
  steps->setPen(pen(FlightColours::legNumber, 2.5));
  attach(chart, steps, ax, ay);
  chart->legend()->setVisible(false);
  return chart;
}

// Plan view: metres east to the right, north up, one metre the same length
// on both axes.
QChart* planChart(const FlightSession& session, QSizeF plotSize, QRectF& plotArea) {
  QChart* chart = newChart(QStringLiteral("plan view (m)"));
  Range e, n;
  for (const FlightSession::RunTrack& run : session.runs)
    for (const TrackPoint& p : run.points) {
      e.add(p.east);
      n.add(p.north);
    }
  for (const Waypoint& w : session.plan) {
    const bool circle = endsWithinCircle(w.code);
    const double c = circle ? std::fabs(w.capture) : 0;
    e.add(w.east - c);
    e.add(w.east + c);
    n.add(w.north - c);
    n.add(w.north + c);
  }
  Range er = e.padded(), nr = n.padded();
  // Equal scales: widen the narrower range about its middle.
  const double scale = std::max((er.hi - er.lo) / plotSize.width(), (nr.hi - nr.lo) / plotSize.height());
  const double em = (er.lo + er.hi) / 2, nm = (nr.lo + nr.hi) / 2;
  er = {em - scale * plotSize.width() / 2, em + scale * plotSize.width() / 2};
  nr = {nm - scale * plotSize.height() / 2, nm + scale * plotSize.height() / 2};
  QValueAxis* ax = axis(chart, Qt::AlignBottom, QStringLiteral("east, m"), er.lo, er.hi);
  QValueAxis* ay = axis(chart, Qt::AlignLeft, QStringLiteral("north, m"), nr.lo, nr.hi);

  // Capture circles of the legs that end on a distance.
  bool first = true;
  for (const Waypoint& w : session.plan) {
    if (!endsWithinCircle(w.code) || !(w.capture > 0)) continue;
    auto* s = new QLineSeries;
    QList<QPointF> pts;
    for (int k = 0; k <= 72; ++k) {
      const double a = k * 2 * M_PI / 72;
      pts.append({w.east + w.capture * std::sin(a), w.north + w.capture * std::cos(a)});
    }
    s->replace(pts);
    s->setName(QStringLiteral("capture distance"));
    s->setPen(pen(FlightColours::capture, 1.5, Qt::DotLine));
    attach(chart, s, ax, ay);
    if (!first) hideFromLegend(chart, s);
    first = false;
  }

  // The track, one series per stretch within one speed band, each beginning
  // at the last point of the one before.
  bool bandShown[4] = {};
  for (const FlightSession::RunTrack& run : session.runs) {
    const size_t step = stride(run.points.size());
    std::vector<const TrackPoint*> pts;
    for (size_t i = 0; i < run.points.size(); i += step) pts.push_back(&run.points[i]);
    if (!run.points.empty() && pts.back() != &run.points.back()) pts.push_back(&run.points.back());
    size_t from = 0;
    while (from < pts.size()) {
      const int band = nav::speedBandIndex(pts[from]->speed);
      size_t to = from + 1;
      while (to < pts.size() && nav::speedBandIndex(pts[to]->speed) == band) ++to;
      auto* s = new QLineSeries;
      QList<QPointF> line;
      for (size_t k = from > 0 ? from - 1 : 0; k < to; ++k) line.append({pts[k]->east, pts[k]->north});
      s->replace(line);
      s->setName(QString::fromUtf8(nav::kSpeedBands[band].label));
      s->setPen(pen(speedBandQColor(band), 3));
      attach(chart, s, ax, ay);
      if (bandShown[band]) hideFromLegend(chart, s);
      bandShown[band] = true;
      from = to;
    }
  }

  // Waypoints, labelled with their legs: one label for the waypoints on one
  // spot, right of the point and over the track, on a pale ground so that a
  // track passing under it leaves it readable.
  first = true;
  for (const WaypointLabel& label : waypointLabels(session.plan, scale)) {
    auto* s = new QScatterSeries;
    s->append(label.east, label.north);
    s->setName(QStringLiteral("waypoints"));
    s->setColor(FlightColours::waypoint);
    s->setBorderColor(FlightColours::waypoint);
    s->setMarkerSize(9);
    attach(chart, s, ax, ay);
    if (!first) hideFromLegend(chart, s);
    first = false;
    // The plot area is fixed: a metre is 1 / scale pixels from its corner.
    const QPointF at(plotArea.left() + (label.east - er.lo) / scale, plotArea.bottom() - (label.north - nr.lo) / scale);
    auto* text = new QGraphicsSimpleTextItem(QString::fromStdString(label.text), chart);
    const QRectF box = text->boundingRect();
    text->setPos(at + QPointF(9, -box.height() / 2));
    auto* ground = new QGraphicsRectItem(box.adjusted(-2, 0, 2, 0), chart);
    ground->setPos(text->pos());
    ground->setPen(Qt::NoPen);
    ground->setBrush(QColor(255, 255, 255, 210));
    ground->setZValue(kLabelZ - 1);
    text->setZValue(kLabelZ);
  }
  chart->setPlotArea(plotArea);
  // The legend under the plot, where the fixed plot area leaves room.
  chart->legend()->detachFromChart();
  chart->legend()->setGeometry(QRectF(10, plotArea.bottom() + 45, plotArea.right(), 90));
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QString summary(const FlightSession& session) {
  QStringList runs;
  for (size_t i = 0; i < session.runs.size(); ++i) {
    const FlightSession::RunTrack& run = session.runs[i];
    const double end = run.points.empty() ? 0 : run.points.back().t;
    runs << QStringLiteral("%1. %2, %3 s").arg(i + 1).arg(QString::fromStdString(run.kind)).arg(end, 0, 'f', 1);
  }
  return QStringLiteral("navsim flight: ") + (runs.isEmpty() ? QStringLiteral("no run") : runs.join(QStringLiteral("; "))) +
         QStringLiteral(
             "\nLeft, against the session's time: dashed grey lines where a leg ends, solid black where the next run "
             "starts. Right: the plan seen from above, north up, one metre the same on both axes; the waypoints, the "
             "capture circles of the legs that end on a distance, and the track in the map's speed colours.");
}

// The time charts one above the other with their plot areas from the same
// left to the same right, so that one time stands at one x in all of them:
// each chart is laid out at its view's size, then the ones whose axis labels
// are narrower (a leg of 5 beside a mass of 6700 kg) get that much more
// margin, so that the chart's own layout puts their axes there too.
void alignPlotAreas(const std::vector<QChartView*>& views) {
  std::vector<QRectF> areas;
  double left = 0, right = std::numeric_limits<double>::infinity();
  for (QChartView* v : views) {
    v->chart()->resize(v->size());
    v->chart()->layout()->activate();
    areas.push_back(v->chart()->plotArea());
    left = std::max(left, areas.back().left());
    right = std::min(right, areas.back().right());
  }
  for (size_t i = 0; i < views.size(); ++i) {
    QGraphicsLayout* layout = views[i]->chart()->layout();
    qreal l = 0, t = 0, r = 0, b = 0;
    layout->getContentsMargins(&l, &t, &r, &b);
    layout->setContentsMargins(l + (left - areas[i].left()), t, r + (areas[i].right() - right), b);
    layout->activate();
  }
}

// The figure as a widget tree that is never shown.
std::unique_ptr<QWidget> buildFigure(const FlightSession& session) {
  std::vector<double> runStarts;
  const std::vector<TimedPoint> line = sessionTimeline(session, runStarts);
  const double tEnd = line.empty() ? 1 : line.back().time;
  std::vector<double> legChanges;
  for (size_t i = 1; i < line.size(); ++i)
    if (line[i].p->leg != line[i - 1].p->leg) legChanges.push_back(line[i].time);

  auto figure = std::make_unique<QWidget>();
  figure->setAttribute(Qt::WA_DontShowOnScreen);
  figure->setAutoFillBackground(true);
  QPalette pal = figure->palette();
  pal.setColor(QPalette::Window, Qt::white);
  figure->setPalette(pal);
  auto* grid = new QGridLayout(figure.get());
  grid->setContentsMargins(6, 6, 6, 6);
  auto* title = new QLabel(summary(session));
  title->setWordWrap(true);
  grid->addWidget(title, 0, 0, 1, 2);

  const auto view = [](QChart* chart) {
    auto* v = new QChartView(chart);
    v->setRenderHint(QPainter::Antialiasing);
    v->setFrameShape(QFrame::NoFrame);
    return v;
  };
  auto* column = new QVBoxLayout;
  std::vector<QChartView*> timeViews;
  const auto add = [&](QChart* chart) {
    timeViews.push_back(view(chart));
    column->addWidget(timeViews.back());
  };
  add(timeChart(QStringLiteral("altitude"), QStringLiteral("m"),
                {{QStringLiteral("altitude"), FlightColours::altitude, [](const TrackPoint& p) { return p.altitude; }}},
                line, legChanges, runStarts, tEnd));
  add(timeChart(QStringLiteral("speed"), QStringLiteral("km/h"),
                {{QStringLiteral("horizontal"), FlightColours::horizontal,
                  [](const TrackPoint& p) { return p.horizontal; }},
                 {QStringLiteral("vertical"), FlightColours::vertical, [](const TrackPoint& p) { return p.vertical; }}},
                line, legChanges, runStarts, tEnd));
  add(timeChart(QStringLiteral("mass"), QStringLiteral("kg"),
                {{QStringLiteral("mass"), FlightColours::mass, [](const TrackPoint& p) { return p.mass; }}}, line,
                legChanges, runStarts, tEnd));
  add(legChart(line, legChanges, runStarts, tEnd));
  grid->addLayout(column, 1, 0);

  constexpr int kPlanWidth = 600;
  QRectF plotArea(80, 40, kPlanWidth - 110, kPlotHeight - 260);
  QChartView* plan = view(planChart(session, plotArea.size(), plotArea));
  plan->setFixedWidth(kPlanWidth);
  grid->addWidget(plan, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);

  figure->resize(kPlotWidth, kPlotHeight);
  grid->activate();
  alignPlotAreas(timeViews);
  return figure;
}

// Qt's own notes while it renders off-screen (no runtime folder, no window
// hints) are no concern of the user's.
class QuietQt {
 public:
  QuietQt() : previous_(qInstallMessageHandler(drop)) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }

 private:
  static void drop(QtMsgType, const QMessageLogContext&, const QString&) {}
  QtMessageHandler previous_;
};

}  // namespace

std::vector<WaypointLabel> waypointLabels(const std::vector<Waypoint>& plan, double metresPerPixel) {
  // Closer than this, two labels would overlap: a label is a line of text
  // drawn above its point.
  constexpr double kApartPx = 40;
  std::vector<WaypointLabel> labels;
  std::vector<std::vector<int>> legs;
  for (const Waypoint& w : plan) {
    auto near = std::find_if(labels.begin(), labels.end(), [&](const WaypointLabel& l) {
      return std::hypot(l.east - w.east, l.north - w.north) < kApartPx * metresPerPixel;
    });
    if (near == labels.end()) {
      labels.push_back({w.east, w.north, {}});
      legs.emplace_back();
      near = labels.end() - 1;
    }
    legs[near - labels.begin()].push_back(w.leg);
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    std::string text = legs[i].size() > 1 ? "legs " : "leg ";
    for (size_t k = 0; k < legs[i].size(); ++k) text += (k ? ", " : "") + std::to_string(legs[i][k]);
    labels[i].text = text;
  }
  return labels;
}

std::vector<QRectF> timePlotAreas(const FlightSession& session) {
  // As drawn: after a rendering, which lays out whatever was left to lay out.
  std::unique_ptr<QWidget> figure = buildFigure(session);
  QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  figure->render(&painter);
  painter.end();
  std::vector<QRectF> areas;
  for (QChartView* v : figure->findChildren<QChartView*>())
    if (v->chart()->title() != QStringLiteral("plan view (m)")) areas.push_back(v->chart()->plotArea());
  return areas;
}

void ensurePlotApplication() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Without a window there may be no display either.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  static int argc = 1;
  static char name[] = "navsim";
  static char* argv[] = {name, nullptr};
  QuietQt quiet;
  new QApplication(argc, argv);  // lives as long as the program
  std::setlocale(LC_ALL, saved.c_str());
}

QImage renderPlot(const FlightSession& session) {
  std::unique_ptr<QWidget> figure = buildFigure(session);
  QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  figure->render(&painter);
  painter.end();
  return image;
}

bool writePlot(const FlightSession& session, const std::string& path, std::string& error) {
  ensurePlotApplication();
  QuietQt quiet;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  const bool svg = ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 's' && (ext[2] | 0x20) == 'v' &&
                   (ext[3] | 0x20) == 'g';
  bool ok = true;
  if (svg) {
    std::unique_ptr<QWidget> figure = buildFigure(session);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kPlotWidth, kPlotHeight));
    generator.setViewBox(QRect(0, 0, kPlotWidth, kPlotHeight));
    generator.setTitle(QStringLiteral("navsim flight"));
    QPainter painter(&generator);
    figure->render(&painter);
    ok = painter.end();
  } else {
    ok = renderPlot(session).save(&buffer, "PNG");
  }
  if (!ok) {
    error = "cannot render the plot";
    return false;
  }
  // The whole picture to the file named, its bytes kept as given: see
  // common/outputfile.h for a pipe or a device.
  int err = 0;
  if (!nav::replaceFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &err)) {
    error = nav::outputErrorText(err);
    return false;
  }
  return true;
}

}  // namespace navsim
