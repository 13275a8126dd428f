#include "navsim/widgets/planview.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPushButton>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "common/fpfault.h"

namespace navsim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMargin = 20;  // pixels left around a fitted scene
constexpr double kLabelApart = 16;  // pixels: closer waypoints share a label

// The longest 1, 2 or 5 times a power of ten not over `metres`.
double roundLength(double metres) {
  const double p = std::pow(10.0, std::floor(std::log10(metres)));
  for (double m : {5.0, 2.0, 1.0})
    if (m * p <= metres) return m * p;
  return p;
}

QString lengthText(double metres) {
  if (metres >= 1000) return QStringLiteral("%1 km").arg(metres / 1000);
  if (metres >= 1) return QStringLiteral("%1 m").arg(metres);
  return QStringLiteral("%1 cm").arg(metres * 100);
}

}  // namespace

PlanScene planSceneOf(const FlightViewModel& model) {
  nav::FpFlagsGuard keepFlags;
  PlanScene scene;
  for (const ViewLeg& l : model.legs()) scene.waypoints.push_back({l.to.leg, l.to.north, l.to.east});
  scene.captures = model.captureCircles();
  scene.currentLeg = model.currentLeg();
  if (const ViewRun* ref = model.reference(); ref && ref->referenceTime <= model.cursor() + 1e-9)
    scene.reference = QPointF(ref->referenceEast, ref->referenceNorth);
  const auto [first, last] = model.drawnSamples();
  const auto& samples = model.samples();
  // The track up to the cursor, in one allocation. A scene is made at every
  // refresh and replaces the one before: its size rounded up to a block of
  // points, the next scene's track takes the same room as the one freed
  // rather than a little more, and a long session's memory stays put.
  const double until = model.cursor() + 1e-9;
  const auto upTo = std::upper_bound(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                     samples.begin() + static_cast<std::ptrdiff_t>(last), until,
                                     [](double t, const ViewSample& s) { return t < s.time; });
  constexpr size_t kTrackBlock = 1024;
  const size_t points = static_cast<size_t>(upTo - samples.begin()) - first;
  scene.track.reserve((points + kTrackBlock - 1) / kTrackBlock * kTrackBlock);
  for (size_t i = first; i < last && samples[i].time <= until; ++i) {
    const ViewSample& s = samples[i];
    const bool runStart = i == first || samples[i - 1].run != s.run;
    scene.track.push_back({s.sample.north, s.sample.east, s.sample.speed, runStart, s.time});
  }
  if (const ViewSample* s = model.atCursor()) scene.vehicle = s->sample;
  return scene;
}

PlanView::PlanView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 200);
  setMouseTracking(false);
  // Every paint covers the part painted again (the ground first): nothing
  // of the window under the view need be painted before.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QStringLiteral("Vue en plan, nord en haut : la molette zoome autour du pointeur, "
                            "un glissé déplace la vue, un clic sur la trajectoire montre cet instant "
                            "(en relecture, la barre de relecture y va)"));
  fitButton_ = new QPushButton(QStringLiteral("ajuster"), this);
  fitButton_->setObjectName(QStringLiteral("ajuster"));
  fitButton_->setToolTip(QStringLiteral("Ajuster la vue au plan et à la trajectoire"));
  fitButton_->setFocusPolicy(Qt::NoFocus);
  connect(fitButton_, &QPushButton::clicked, this, &PlanView::fit);
}

namespace {

// Whether `after` is `before` with more track at its end, or the same, and
// maybe the vehicle elsewhere.
bool onlyGrown(const PlanScene& before, const PlanScene& after) {
  const auto samePoint = [](const PlanScene::Point& a, const PlanScene::Point& b) {
    return a.leg == b.leg && a.north == b.north && a.east == b.east;
  };
  const auto sameCircle = [](const CaptureCircle& a, const CaptureCircle& b) {
    return a.leg == b.leg && a.north == b.north && a.east == b.east && a.radius == b.radius;
  };
  const auto sameTrack = [](const PlanScene::TrackPoint& a, const PlanScene::TrackPoint& b) {
    return a.north == b.north && a.east == b.east && a.speed == b.speed && a.runStart == b.runStart &&
           a.time == b.time;
  };
  return before.currentLeg == after.currentLeg && before.reference == after.reference &&
         before.base == after.base && before.overlay == after.overlay &&
         std::equal(before.waypoints.begin(), before.waypoints.end(), after.waypoints.begin(), after.waypoints.end(),
                    samePoint) &&
         std::equal(before.captures.begin(), before.captures.end(), after.captures.begin(), after.captures.end(),
                    sameCircle) &&
         before.track.size() <= after.track.size() &&
         std::equal(before.track.begin(), before.track.end(), after.track.begin(), sameTrack);
}

// Room around a track segment for its pen (2.5 px, round caps).
constexpr double kTrackRoom = 3;

// The vehicle's arrow head, pointing north from its point, in pixels.
QPolygonF vehicleArrow() { return QPolygonF({QPointF(0, -12), QPointF(8, 9), QPointF(0, 4), QPointF(-8, 9)}); }

// The pixels the vehicle's arrow covers at `at`, turned by `heading`, with
// room for its outline.
QRect vehicleBox(QPointF at, double heading) {
  QTransform turn;
  turn.translate(at.x(), at.y());
  turn.rotate(heading);
  return turn.map(vehicleArrow()).boundingRect().adjusted(-3, -3, 3, 3).toAlignedRect();
}

}  // namespace

void PlanView::setScene(PlanScene scene) {
  nav::FpFlagsGuard keepFlags;
  const double scale = scale_;
  const QPointF centre = centre_;
  PlanScene before = std::exchange(scene_, std::move(scene));
  const bool grown = onlyGrown(before, scene_);
  // A track that grows within the view keeps the view's fit: fitted again
  // at every cycle, a vehicle at the edge of the plan would move the whole
  // view by a fraction of a pixel, and have it painted again, at each one.
  if (following_ && !(grown && !before.track.empty() && newPartShown(before))) fitScene();
  if (!grown) under_.stale = true;
  if (scale_ != scale || centre_ != centre || !grown) {
    update();
    return;
  }
  // The same view with more track and the vehicle elsewhere: only the new
  // segments and the vehicle's places before and after are painted again.
  QRectF changed;
  const auto& track = scene_.track;
  for (size_t i = before.track.empty() ? 1 : before.track.size(); i < track.size(); ++i)
    changed |= QRectF(toWidget(track[i - 1].east, track[i - 1].north), toWidget(track[i].east, track[i].north))
                   .normalized()
                   .adjusted(-kTrackRoom, -kTrackRoom, kTrackRoom, kTrackRoom);
  QRegion region = changed.toAlignedRect();
  for (const std::optional<FlightSample>* v : {&before.vehicle, &scene_.vehicle})
    if (*v) region += vehicleBox(toWidget((*v)->east, (*v)->north), (*v)->heading);
  if (before.vehicle.has_value() != scene_.vehicle.has_value() ||
      (before.vehicle && (before.vehicle->north != scene_.vehicle->north || before.vehicle->east != scene_.vehicle->east ||
                          before.vehicle->heading != scene_.vehicle->heading)) ||
      !changed.isEmpty())
    update(region);
}

bool PlanView::newPartShown(const PlanScene& before) const {
  const QRectF inside = QRectF(rect()).adjusted(kMargin / 2, kMargin / 2, -kMargin / 2, -kMargin / 2);
  for (size_t i = before.track.size(); i < scene_.track.size(); ++i)
    if (!inside.contains(toWidget(scene_.track[i].east, scene_.track[i].north))) return false;
  return !scene_.vehicle || inside.contains(toWidget(scene_.vehicle->east, scene_.vehicle->north));
}

void PlanView::fit() {
  following_ = true;
  fitScene();
  update();
}

void PlanView::fitScene() {
  nav::FpFlagsGuard keepFlags;
  double elo = INFINITY, ehi = -INFINITY, nlo = INFINITY, nhi = -INFINITY;
  auto add = [&](double e, double n, double r) {
    elo = std::min(elo, e - r);
    ehi = std::max(ehi, e + r);
    nlo = std::min(nlo, n - r);
    nhi = std::max(nhi, n + r);
  };
  for (const auto& w : scene_.waypoints) add(w.east, w.north, 0);
  for (const auto& c : scene_.captures) add(c.east, c.north, std::fabs(c.radius));
  for (const auto& t : scene_.track) add(t.east, t.north, 0);
  for (const auto& o : scene_.overlay) add(o.x(), o.y(), 0);
  if (scene_.vehicle) add(scene_.vehicle->east, scene_.vehicle->north, 0);
  if (scene_.reference) add(scene_.reference->x(), scene_.reference->y(), 0);
  if (scene_.base) add(scene_.base->x(), scene_.base->y(), 0);
  if (!(elo <= ehi)) {
    elo = nlo = -500;
    ehi = nhi = 500;
  }
  const double w = std::max(1, width() - 2 * kMargin), h = std::max(1, height() - 2 * kMargin);
  const double span = std::max({ehi - elo, nhi - nlo, 100.0 * std::min(w, h) / std::max(w, h)});
  scale_ = std::clamp(std::max({(ehi - elo) / w, (nhi - nlo) / h, span / std::max(w, h)}), kMinMetresPerPixel,
                      kMaxMetresPerPixel);
  centre_ = QPointF((elo + ehi) / 2, (nlo + nhi) / 2);
}

QPointF PlanView::toWidget(double east, double north) const {
  return QPointF(width() / 2.0 + (east - centre_.x()) / scale_, height() / 2.0 - (north - centre_.y()) / scale_);
}

QPointF PlanView::toMetres(QPointF p) const {
  return QPointF(centre_.x() + (p.x() - width() / 2.0) * scale_, centre_.y() - (p.y() - height() / 2.0) * scale_);
}

void PlanView::zoom(double factor, QPointF at) {
  nav::FpFlagsGuard keepFlags;
  const QPointF m = toMetres(at);
  scale_ = std::clamp(scale_ / factor, kMinMetresPerPixel, kMaxMetresPerPixel);
  // Put the metre that was under `at` back under it.
  const QPointF moved = toMetres(at);
  centre_ += m - moved;
  following_ = false;
  update();
}

void PlanView::resizeEvent(QResizeEvent*) {
  fitButton_->adjustSize();
  fitButton_->move(width() - fitButton_->width() - 6, 6);
  if (following_) fitScene();
}

void PlanView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) zoom(std::pow(1.25, steps), event->position());
  event->accept();
}

std::optional<double> PlanView::trackTimeAt(QPointF at) const {
  nav::FpFlagsGuard keepFlags;
  std::optional<double> best;
  double bestDistance = kPickPixels;
  for (const auto& t : scene_.track) {
    const double d = QLineF(toWidget(t.east, t.north), at).length();
    if (d <= bestDistance) {
      bestDistance = d;
      best = t.time;
    }
  }
  return best;
}

int PlanView::waypointAt(QPointF at) const {
  nav::FpFlagsGuard keepFlags;
  const auto& wps = scene_.waypoints;
  int best = -1;
  double nearest = kGrabPixels;
  for (size_t i = 0; i < wps.size(); ++i)
    if (const double d = QLineF(toWidget(wps[i].east, wps[i].north), at).length(); d < nearest || (best < 0 && d <= nearest)) {
      nearest = d;
      best = static_cast<int>(i);
    }
  return best;
}

int PlanView::legAt(QPointF at) const {
  nav::FpFlagsGuard keepFlags;
  const auto& wps = scene_.waypoints;
  int best = -1;
  double nearest = kGrabPixels;
  for (size_t i = 1; i < wps.size(); ++i) {
    const QPointF a = toWidget(wps[i - 1].east, wps[i - 1].north), b = toWidget(wps[i].east, wps[i].north);
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double u = len2 > 0 ? std::clamp(QPointF::dotProduct(at - a, ab) / len2, 0.0, 1.0) : 0.0;
    const double d = QLineF(a + u * ab, at).length();
    if (d <= nearest) {
      nearest = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void PlanView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedAt_ = event->position();
  moved_ = false;
  dragged_ = editable_ ? waypointAt(event->position()) : -1;
  if (dragged_ >= 0) {
    setCursor(Qt::SizeAllCursor);
    return;
  }
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
  nav::FpFlagsGuard keepFlags;
  if (QLineF(pressedAt_, event->position()).length() > kClickPixels) moved_ = true;
  if (dragged_ >= 0) {
    // The waypoint and its capture circle follow the pointer; the editor
    // hears of it when the button is released.
    if (!moved_) return;
    auto& w = scene_.waypoints[static_cast<size_t>(dragged_)];
    const QPointF m = toMetres(event->position());
    for (CaptureCircle& c : scene_.captures)
      if (c.leg == w.leg) {
        c.north = m.y();
        c.east = m.x();
      }
    w.north = m.y();
    w.east = m.x();
    following_ = false;
    under_.stale = true;
    update();
    return;
  }
  // Editable, the view holds still until the pointer has gone further than
  // a click: a click on a leg lands where it was aimed.
  if (!dragFrom_ || (editable_ && !moved_)) return;
  const QPointF d = event->position() - *dragFrom_;
  centre_ -= QPointF(d.x() * scale_, -d.y() * scale_);
  dragFrom_ = event->position();
  following_ = false;
  update();
}

void PlanView::mouseReleaseEvent(QMouseEvent* event) {
  nav::FpFlagsGuard keepFlags;
  const int dragged = std::exchange(dragged_, -1);
  const bool panned = dragFrom_.has_value();
  dragFrom_.reset();
  unsetCursor();
  if (event->button() != Qt::LeftButton) return;
  if (!editable_) {
    // A click (no drag) on the track chooses the time of its nearest point.
    if (panned && !moved_)
      if (const std::optional<double> t = trackTimeAt(event->position())) emit timeChosen(*t);
    return;
  }
  if (dragged >= 0 && moved_) {
    const auto& w = scene_.waypoints[static_cast<size_t>(dragged)];
    emit waypointDragged(dragged, w.north, w.east);
  } else if (panned && !moved_) {
    if (const int leg = legAt(event->position()); leg >= 0) {
      following_ = false;
      const QPointF m = toMetres(event->position());
      emit legClicked(leg, m.y(), m.x());
    }
  }
}

void PlanView::paintUnder(QPainter& p, size_t firstPoint,
                          const std::function<bool(QPointF, QPointF, double)>& reaches) const {
  if (firstPoint <= 1) {
    p.fillRect(rect(), FlightColours::ground);
    // Legs between the waypoints, the current one over the others.
    const auto& wps = scene_.waypoints;
    p.setPen(QPen(FlightColours::leg, 1.5));
    for (size_t i = 1; i < wps.size(); ++i) {
      const QPointF a = toWidget(wps[i - 1].east, wps[i - 1].north), b = toWidget(wps[i].east, wps[i].north);
      if (reaches(a, b, 3)) p.drawLine(a, b);
    }
    for (size_t i = 1; i < wps.size(); ++i)
      if (wps[i].leg == scene_.currentLeg) {
        const QPointF a = toWidget(wps[i - 1].east, wps[i - 1].north), b = toWidget(wps[i].east, wps[i].north);
        if (!reaches(a, b, 4)) continue;
        p.setPen(QPen(FlightColours::currentLeg, 4));
        p.drawLine(a, b);
      }

    // Capture circles.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(FlightColours::capture, 1.5, Qt::DashLine));
    for (const CaptureCircle& c : scene_.captures) {
      const double r = std::fabs(c.radius) / scale_;
      const QPointF at = toWidget(c.east, c.north);
      if (reaches(at - QPointF(r, r), at + QPointF(r, r), 3)) p.drawEllipse(at, r, r);
    }
  }

  // The track in the speed bands' colours.
  std::optional<QColor> colour;
  for (size_t i = std::max<size_t>(firstPoint, 1); i < scene_.track.size(); ++i) {
    const auto& a = scene_.track[i - 1];
    const auto& b = scene_.track[i];
    if (b.runStart) continue;
    const QPointF from = toWidget(a.east, a.north), to = toWidget(b.east, b.north);
    if (!reaches(from, to, kTrackRoom)) continue;
    const QColor c = speedQColor(b.speed);
    if (c != colour) {
      p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
      colour = c;
    }
    p.drawLine(from, to);
  }
}

void PlanView::paintEvent(QPaintEvent* event) {
  nav::FpFlagsGuard keepFlags;
  // What lies wholly outside the part painted again is left out.
  const QRectF dirty = event->rect();
  // Whether the box from a to b, with `room` pixels round it, reaches the
  // part painted again.
  const auto reaches = [&](QPointF a, QPointF b, double room) {
    return QRectF(a, b).normalized().adjusted(-room, -room, room, room).intersects(dirty);
  };
  QPainter p(this);
  if (p.paintEngine()->type() == QPaintEngine::Raster) {
    // On the screen (or a picture of pixels), from the layer under the
    // waypoints, made again when the view or the scene changed, else with
    // the new segments of the track drawn on it in the order a whole paint
    // draws them: the same pixels.
    const qreal ratio = devicePixelRatioF();
    Under& u = under_;
    const bool again = u.stale || u.scale != scale_ || u.centre != centre_ || u.track > scene_.track.size() ||
                       u.image.size() != size() * ratio || u.image.devicePixelRatio() != ratio;
    if (again || u.track < scene_.track.size()) {
      if (again) {
        u.image = QImage(size() * ratio, QImage::Format_RGB32);
        u.image.setDevicePixelRatio(ratio);
      }
      QPainter layer(&u.image);
      layer.setRenderHint(QPainter::Antialiasing, true);
      layer.setFont(p.font());
      paintUnder(layer, again ? 1 : u.track, [](QPointF, QPointF, double) { return true; });
      u = {std::move(u.image), scale_, centre_, scene_.track.size(), false};
    }
    p.drawImage(dirty, u.image, QRectF(dirty.topLeft() * ratio, dirty.size() * ratio));
    p.setRenderHint(QPainter::Antialiasing, true);
  } else {
    p.setRenderHint(QPainter::Antialiasing, true);
    paintUnder(p, 1, reaches);
  }
  const auto& wps = scene_.waypoints;

  // A compared flight's track, dashed in its own colour.
  if (scene_.overlay.size() > 1) {
    QPolygonF line;
    for (const QPointF& o : scene_.overlay) line << toWidget(o.x(), o.y());
    p.setPen(QPen(FlightColours::overlay, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
  }

  // Waypoints, the current leg's one ringed; one label of leg numbers for
  // the waypoints that fall on one spot ("1, 4").
  std::vector<std::pair<QPointF, QString>> labels;
  for (const auto& w : wps) {
    const QPointF at = toWidget(w.east, w.north);
    const bool shown = reaches(at, at, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(FlightColours::waypoint);
    if (shown) p.drawEllipse(at, 4, 4);
    if (shown && w.leg == scene_.currentLeg) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(FlightColours::currentLeg, 2.5));
      p.drawEllipse(at, 8, 8);
    }
    auto near = std::find_if(labels.begin(), labels.end(),
                             [&](const auto& l) { return QLineF(l.first, at).length() < kLabelApart; });
    if (near == labels.end())
      labels.push_back({at, QString::number(w.leg)});
    else
      near->second += QStringLiteral(", ") + QString::number(w.leg);
  }
  p.setPen(FlightColours::waypoint);
  for (const auto& [at, text] : labels) {
    const QRectF box = p.fontMetrics().boundingRect(text).toRectF().translated(at + QPointF(9, -6));
    if (reaches(box.topLeft(), box.bottomRight(), 2)) p.drawText(at + QPointF(9, -6), text);
  }

  // The base point: a small square marked "base".
  if (scene_.base) {
    const QPointF at = toWidget(scene_.base->x(), scene_.base->y());
    p.setPen(QPen(FlightColours::base, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(at - QPointF(6, 6), QSizeF(12, 12)));
    p.drawText(at + QPointF(9, 14), QStringLiteral("base"));
  }

  // The reference point: a blue cross.
  if (scene_.reference) {
    const QPointF at = toWidget(scene_.reference->x(), scene_.reference->y());
    p.setPen(QPen(FlightColours::reference, 2.5));
    p.drawLine(at + QPointF(-7, -7), at + QPointF(7, 7));
    p.drawLine(at + QPointF(-7, 7), at + QPointF(7, -7));
  }

  // The vehicle: an arrow head pointing along its heading.
  if (scene_.vehicle) {
    const auto& v = *scene_.vehicle;
    p.save();
    p.translate(toWidget(v.east, v.north));
    p.rotate(v.heading);  // clockwise from north, as the screen turns
    QPainterPath arrow;
    arrow.addPolygon(vehicleArrow());
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(FlightColours::vehicle);
    p.drawPath(arrow);
    p.restore();
  }

  if (reaches(QPointF(0, height() - 40), QPointF(width(), height()), 0)) drawScaleBar(p);
}

void PlanView::drawScaleBar(QPainter& p) const {
  const double metres = roundLength(120 * scale_);
  const double px = metres / scale_;
  const QPointF left(12, height() - 14);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(FlightColours::scale, 2));
  p.drawLine(left, left + QPointF(px, 0));
  p.drawLine(left + QPointF(0, -5), left + QPointF(0, 5));
  p.drawLine(left + QPointF(px, -5), left + QPointF(px, 5));
  p.drawText(left + QPointF(0, -8), lengthText(metres));
}

}  // namespace navsim
