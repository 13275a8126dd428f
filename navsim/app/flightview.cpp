#include "navsim/app/flightview.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "common/fpfault.h"
#include "common/telemetry.h"
#include "navsim/core/board.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

namespace {

// At most about this many points a line: a long session is thinned evenly.
constexpr size_t kMaxPoints = 3000;

// The engine commands' names, as the telemetry columns call them.
constexpr size_t kFirstEngineColumn = 17;
static_assert(std::string_view(nav::kTelemetryColumns[kFirstEngineColumn].name) == "motzag" &&
                  std::string_view(nav::kTelemetryColumns[kFirstEngineColumn + kEngineCount - 1].name) == "motxrd",
              "the engine columns follow one another from motzag to motxrd");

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
};

const std::vector<Graph>& graphs() {
  static const std::vector<Graph> table = [] {
    std::vector<Graph> g;
    g.push_back({QStringLiteral("altitude (m)"),
                 QStringLiteral("Altitude du véhicule, et en tirets l'altitude prévue de l'étape en cours. "
                                "Un clic choisit l'instant montré."),
                 {{QStringLiteral("altitude"), QColor(31, 78, 156), [](const ViewSample& s) { return s.altitude; }}},
                 {{QStringLiteral("altitude prévue"), QColor(31, 78, 156, 140),
                   [](const ViewLeg& l) { return l.to.altitude; }}}});
    g.push_back({QStringLiteral("vitesses (km/h)"),
                 QStringLiteral("Vitesses horizontale et verticale, et en tirets les limites de l'étape en cours. "
                                "Un clic choisit l'instant montré."),
                 {{QStringLiteral("horizontale"), QColor(230, 120, 0), [](const ViewSample& s) { return s.horizontal; }},
                  {QStringLiteral("verticale"), QColor(0, 150, 140), [](const ViewSample& s) { return s.vertical; }}},
                 {{QStringLiteral("limite horizontale"), QColor(230, 120, 0, 140),
                   [](const ViewLeg& l) { return l.horizontalLimit; }},
                  {QStringLiteral("limite verticale"), QColor(0, 150, 140, 140),
                   [](const ViewLeg& l) { return l.verticalLimit; }}}});
    g.push_back({QStringLiteral("masses (kg)"),
                 QStringLiteral("Masse du véhicule, comburant et carburant restants. Un clic choisit l'instant "
                                "montré."),
                 {{QStringLiteral("masse"), QColor(150, 30, 30), [](const ViewSample& s) { return s.mass; }},
                  {QStringLiteral("comburant"), QColor(40, 120, 200), [](const ViewSample& s) { return s.oxidiser; }},
                  {QStringLiteral("carburant"), QColor(200, 150, 0), [](const ViewSample& s) { return s.fuel; }}},
                 {}});
    Graph engines{QStringLiteral("commandes des moteurs (N)"),
                  QStringLiteral("Les huit commandes des moteurs. Un clic choisit l'instant montré."),
                  {},
                  {}};
    static const QColor colours[kEngineCount] = {{31, 78, 156},  {80, 140, 220}, {0, 150, 140}, {90, 200, 170},
                                                 {230, 120, 0},  {240, 180, 60}, {150, 30, 30}, {210, 90, 120}};
    for (int i = 0; i < kEngineCount; ++i)
      engines.lines.push_back({QString::fromUtf8(nav::kTelemetryColumns[kFirstEngineColumn + i].name), colours[i],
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
}

void TimeChartView::setMarks(std::vector<double> runStarts, std::vector<double> legEnds) {
  runStarts_ = std::move(runStarts);
  legEnds_ = std::move(legEnds);
  viewport()->update();
}

void TimeChartView::setCursorTime(double t) {
  cursor_ = t;
  viewport()->update();
}

double TimeChartView::xOf(double t) const {
  const QPointF scene = chart()->mapToPosition(QPointF(t, 0));
  return mapFromScene(scene).x();
}

void TimeChartView::drawForeground(QPainter* painter, const QRectF&) {
  nav::FpFlagsGuard keepFlags;
  const QRectF area = chart()->plotArea();
  const auto at = [&](double t) { return chart()->mapToPosition(QPointF(t, 0)).x(); };
  painter->save();
  painter->setClipRect(area.adjusted(-1, 0, 1, 0));
  painter->setPen(pen(QColor(160, 160, 160), 1, Qt::DashLine));
  for (double t : legEnds_) painter->drawLine(QPointF(at(t), area.top()), QPointF(at(t), area.bottom()));
  painter->setPen(pen(Qt::black, 1.5));
  for (double t : runStarts_) painter->drawLine(QPointF(at(t), area.top()), QPointF(at(t), area.bottom()));
  painter->setPen(pen(QColor(200, 0, 0), 2));
  painter->drawLine(QPointF(at(cursor_), area.top()), QPointF(at(cursor_), area.bottom()));
  painter->restore();
}

void TimeChartView::mousePressEvent(QMouseEvent* event) {
  const QPointF scene = mapToScene(event->position().toPoint());
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(scene)) {
    emit timeChosen(chart()->mapToValue(scene).x());
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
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
    showCursor();
  });
  top->addWidget(follow_);
  auto* editPlan = new QPushButton(QStringLiteral("éditer le plan"), this);
  editPlan->setObjectName(QStringLiteral("editerPlan"));
  editPlan->setToolTip(QStringLiteral("Ouvre l'éditeur du plan de vol (touche F11 dans la fenêtre principale)."));
  connect(editPlan, &QPushButton::clicked, this, &FlightViewWindow::editPlanRequested);
  top->addWidget(editPlan);
  outer->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  plan_ = new PlanView(split);
  auto* column = new QWidget(split);
  auto* charts = new QVBoxLayout(column);
  charts->setContentsMargins(0, 0, 0, 0);
  charts->setSpacing(0);
  for (const Graph& g : graphs()) {
    auto* chart = new QChart;
    chart->setTitle(g.title);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(QFont(chart->legend()->font().family(), 7));
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    ax->setLabelFormat(QStringLiteral("%.0f"));
    ay->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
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
    view->setToolTip(g.tip);
    connect(view, &TimeChartView::timeChosen, this, &FlightViewWindow::timeChosen);
    charts->addWidget(view, 1);
    charts_.push_back(view);
  }
  split->addWidget(plan_);
  split->addWidget(column);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  outer->addWidget(split, 1);
  resize(1300, 800);

  poll_.setInterval(kRefreshMs);
  connect(&poll_, &QTimer::timeout, this, &FlightViewWindow::refresh);
  poll_.start();
}

void FlightViewWindow::refresh() {
  if (beforeRefresh) beforeRefresh();
  if (model_.revision() != shownRevision_) {
    shownRevision_ = model_.revision();
    rebuildSeries();
    showCursor();
    alignPlotAreas();
  } else if (model_.cursor() != shownCursor_ || model_.following() != shownFollowing_) {
    showCursor();
  }
}

void FlightViewWindow::rebuildSeries() {
  nav::FpFlagsGuard keepFlags;
  const auto& samples = model_.samples();
  const auto& legs = model_.legs();
  const double end = std::max(model_.duration(), 1.0);
  const size_t stride = std::max<size_t>(1, (samples.size() + kMaxPoints - 1) / kMaxPoints);
  const auto legOf = [&](int leg) -> const ViewLeg* {
    return leg >= 1 && static_cast<size_t>(leg) <= legs.size() ? &legs[static_cast<size_t>(leg) - 1] : nullptr;
  };
  for (size_t gi = 0; gi < graphs().size(); ++gi) {
    const Graph& g = graphs()[gi];
    QChart* chart = charts_[gi]->chart();
    const QList<QAbstractSeries*> series = chart->series();
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const auto add = [&](double v) {
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    };
    size_t k = 0;
    for (const Line& l : g.lines) {
      QList<QPointF> pts;
      pts.reserve(static_cast<qsizetype>(samples.size() / stride + 2));
      for (size_t i = 0; i < samples.size(); i += stride) {
        pts.append({samples[i].time, l.value(samples[i])});
        add(pts.back().y());
      }
      if (!samples.empty() && (samples.size() - 1) % stride != 0) {
        pts.append({samples.back().time, l.value(samples.back())});
        add(pts.back().y());
      }
      static_cast<QLineSeries*>(series[static_cast<qsizetype>(k++)])->replace(pts);
    }
    // Step lines: the leg's value from the sample where the leg begins.
    for (const StepLine& l : g.steps) {
      QList<QPointF> pts;
      for (size_t i = 0; i < samples.size(); ++i) {
        const bool change = i == 0 || samples[i].leg != samples[i - 1].leg || samples[i].run != samples[i - 1].run;
        if (!change && i + 1 != samples.size()) continue;
        const ViewLeg* leg = legOf(samples[i].leg);
        if (change && i > 0 && !pts.isEmpty()) pts.append({samples[i].time, pts.back().y()});
        if (!leg) continue;
        pts.append({samples[i].time, l.value(*leg)});
        add(pts.back().y());
      }
      static_cast<QLineSeries*>(series[static_cast<qsizetype>(k++)])->replace(pts);
    }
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
    ax->setRange(0, end);
    ay->setRange(lo - pad, hi + pad);
    ay->applyNiceNumbers();
    charts_[gi]->setMarks(model_.runStarts(), model_.legEnds());
  }
}

void FlightViewWindow::showCursor() {
  nav::FpFlagsGuard keepFlags;
  shownCursor_ = model_.cursor();
  shownFollowing_ = model_.following();
  for (TimeChartView* v : charts_) v->setCursorTime(shownCursor_);
  plan_->setScene(planSceneOf(model_));
  const ViewSample* s = model_.atCursor();
  position_->setText(s ? QStringLiteral("t = %1 s, étape %2, vol %3")
                             .arg(s->time, 0, 'f', 1)
                             .arg(s->leg)
                             .arg(s->run + 1)
                       : QStringLiteral("aucun vol"));
  follow_->setEnabled(!model_.following());
}

void FlightViewWindow::setFollowsReplay(bool on) { follow_->setVisible(!on); }

void FlightViewWindow::alignPlotAreas() {
  // Each graph laid out with its own margins, then the ones whose axis labels
  // are narrower get that much more margin, so that one time stands at one x
  // in all of them.
  std::vector<QRectF> areas;
  double left = 0, right = std::numeric_limits<double>::infinity();
  for (TimeChartView* v : charts_) {
    QGraphicsLayout* layout = v->chart()->layout();
    layout->setContentsMargins(0, 0, 0, 0);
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
  }
}

void FlightViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QTimer::singleShot(0, this, &FlightViewWindow::alignPlotAreas);
}

void FlightViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
  QTimer::singleShot(0, this, &FlightViewWindow::alignPlotAreas);
}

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

}  // namespace navsim
