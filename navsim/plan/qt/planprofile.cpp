/*
 * Plots a plan's waypoint altitudes and its flown preview against horizontal distance, and lets
 * the user drag a waypoint's altitude. setProfile stores the profile and refits the shown ranges
 * unless a drag is under way, so the scale stays still under the cursor. toWidget and altitudeAt
 * map between metres and pixels inside plotArea, and both painting and hit testing go through
 * them. A press picks a point with pointAt; moves change only the local copy and repaint; the
 * release emits altitudeDragged once, and only if the point moved.
 */
#include "navsim/plan/qt/planprofile.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/fpfault.h"
#include "common/speedband.h"
#include "navsim/widgets/planview.h"

namespace navsim {

namespace {

// Margins around the plot: kLeft holds the altitude labels, drawn right-aligned in the first kLeft
// - 9 px, and kBottom holds the distance labels and the axis title.
constexpr int kLeft = 56, kRight = 14, kTop = 14, kBottom = 30;  // pixels around the plot

QColor bandColour(double kmh) { return QColor::fromRgb(nav::toArgb(nav::speedBandColour(kmh))); }

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double tickStep(double span, int count) {
  // The divisor is at least 1. Example: span 2300 m, count 6 gives raw 383.3 and p 100; 1×100 and
  // 2×100 fall short, so the step is 500.
  const double raw = span / std::max(1, count);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * p >= raw) return m * p;
  // Reached when 5p is still below raw, e.g. raw 700 gives p 100 and a step of 1000.
  return 10 * p;
}

}  // namespace

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 140);
  setToolTip(QStringLiteral("Profil d'altitude : l'altitude prévue de chaque étape (points) et l'altitude du vol "
                            "prévu (couleurs des vitesses) en fonction de la distance horizontale le long du "
                            "plan. Glisser un point vers le haut ou le bas change l'altitude de son étape."));
}

void ProfileView::setProfile(PlanProfile profile) {
  profile_ = std::move(profile);
  // Refitting is skipped while a point is held, so the axes do not jump as the dragged altitude
  // moves.
  if (dragged_ < 0) fitRanges();
  update();
}

void ProfileView::fitRanges() {
  nav::FpFlagsGuard keepFlags;
  // Starting at zero keeps distance 0 and altitude 0 inside the ranges whatever the samples hold.
  double dlo = 0, dhi = 0, alo = 0, ahi = 0;
  auto add = [&](double d, double a) {
    // Non-finite samples are left out of the ranges and so cannot make them infinite.
    if (!std::isfinite(d) || !std::isfinite(a)) return;
    dlo = std::min(dlo, d);
    dhi = std::max(dhi, d);
    alo = std::min(alo, a);
    ahi = std::max(ahi, a);
  };
  for (const auto& p : profile_.points) add(p.distance, p.altitude);
  for (const auto& f : profile_.flown) add(f.distance, f.altitude);
  // Minimum spans of 100 m and 50 m keep toWidget's divisors non-zero for a single point or a flat
  // profile, and make tickStep's span positive.
  if (dhi - dlo < 100) dhi = dlo + 100;
  if (ahi - alo < 50) ahi = alo + 50;
  // 8% of the altitude span is added above, and below only when the lowest altitude is negative;
  // e.g. 0 to 500 m shows 0 to 540 m.
  const double pad = (ahi - alo) * 0.08;
  dmin_ = dlo;
  // A 2% margin on the right keeps the last point off the frame.
  dmax_ = dhi + (dhi - dlo) * 0.02;
  amin_ = alo - (alo < 0 ? pad : 0);
  amax_ = ahi + pad;
}

QRectF ProfileView::plotArea() const {
  // Each side is at least 1 px, so altitudeAt never divides by zero on a tiny widget.
  return QRectF(kLeft, kTop, std::max(1, width() - kLeft - kRight), std::max(1, height() - kTop - kBottom));
}

QPointF ProfileView::toWidget(double distance, double altitude) const {
  const QRectF a = plotArea();
  // The y axis is flipped: amin_ sits at the bottom edge. Example: dmin_ 0, dmax_ 1000, plot left
  // 56 and width 200 put 500 m at x = 156.
  return QPointF(a.left() + (distance - dmin_) / (dmax_ - dmin_) * a.width(),
                 a.bottom() - (altitude - amin_) / (amax_ - amin_) * a.height());
}

double ProfileView::altitudeAt(double y) const {
  const QRectF a = plotArea();
  // Inverse of toWidget's y mapping; it is not clamped, so dragging above the plot gives altitudes
  // above amax_.
  return amin_ + (a.bottom() - y) / a.height() * (amax_ - amin_);
}

int ProfileView::pointAt(QPointF at) const {
  nav::FpFlagsGuard keepFlags;
  // Searching from the last point down to index 1 leaves the start out and makes the later of
  // overlapping points win.
  for (int i = static_cast<int>(profile_.points.size()) - 1; i >= 1; --i) {
    const auto& p = profile_.points[static_cast<size_t>(i)];
    if (QLineF(toWidget(p.distance, p.altitude), at).length() <= kGrabPixels) return i;
  }
  return -1;
}

void ProfileView::resizeEvent(QResizeEvent*) { update(); }

void ProfileView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // -1 when nothing is grabbed, which makes mouseMoveEvent ignore the moves.
  dragged_ = pointAt(event->position());
  // Reset so that a click without movement emits nothing on release.
  moved_ = false;
  if (dragged_ >= 0) setCursor(Qt::SizeVerCursor);
}

void ProfileView::mouseMoveEvent(QMouseEvent* event) {
  if (dragged_ < 0) return;
  nav::FpFlagsGuard keepFlags;
  // Only the altitude follows the cursor; the point's distance stays fixed.
  profile_.points[static_cast<size_t>(dragged_)].altitude = altitudeAt(event->position().y());
  moved_ = true;
  update();
}

void ProfileView::mouseReleaseEvent(QMouseEvent*) {
  // dragged_ is cleared before the signal, so a profile sent back through setProfile during the
  // emit is refitted.
  const int dragged = std::exchange(dragged_, -1);
  unsetCursor();
  if (dragged >= 0 && moved_) emit altitudeDragged(dragged, profile_.points[static_cast<size_t>(dragged)].altitude);
}

// Groups each run of consecutive points lying within kSameSpot px of the run's first point in both
// x and y. Example: legs 5, 6 and 7 on one spot give "5–7"; only 5 and 6 give "5, 6". legs must be
// at least as long as at.
std::vector<WaypointLabel> waypointLabels(const std::vector<QPointF>& at, const std::vector<int>& legs) {
  std::vector<WaypointLabel> labels;
  for (size_t i = 0; i < at.size();) {
    size_t j = i;
    // Distances are measured from at[i], the run's first point, not from the previous one, so a
    // slow drift ends the run once it passes kSameSpot.
    while (j + 1 < at.size() && std::abs(at[j + 1].x() - at[i].x()) <= kSameSpot &&
           std::abs(at[j + 1].y() - at[i].y()) <= kSameSpot)
      ++j;
    QString text = QString::number(legs[i]);
    if (j == i + 1) text += QStringLiteral(", ") + QString::number(legs[j]);
    if (j > i + 1) text += QStringLiteral("–") + QString::number(legs[j]);
    labels.push_back({at[i], text});
    // Continues after the run, so each point is labelled once.
    i = j + 1;
  }
  return labels;
}

// Paints background, grid and tick labels, frame and axis titles, then, clipped to the plot, the
// planned line, the flown preview, the points and their labels, each drawn over the one before.
void ProfileView::paintEvent(QPaintEvent*) {
  nav::FpFlagsGuard keepFlags;
  QPainter p(this);
  p.fillRect(rect(), FlightColours::ground);
  const QRectF area = plotArea();

  // Axes with their ticks: distance in km below, altitude in m on the left.
  p.setPen(QPen(QColor(225, 225, 225), 1));
  // About six distance ticks and four altitude ticks.
  const double dstep = tickStep(dmax_ - dmin_, 6), astep = tickStep(amax_ - amin_, 4);
  QPen text(FlightColours::scale);
  // The first tick is the first multiple of the step at or above the range's start.
  for (double d = std::ceil(dmin_ / dstep) * dstep; d <= dmax_; d += dstep) {
    const double x = toWidget(d, 0).x();
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    p.setPen(text);
    // The label at the left edge starts there, clear of the altitudes' "0".
    const bool atLeft = x - area.left() < 20;
    // Distances are shown in km with the decimal point swapped for separator_, e.g. 1500 m with
    // ',' reads "1,5".
    p.drawText(atLeft ? QRectF(x + 2, area.bottom() + 2, 80, 14) : QRectF(x - 40, area.bottom() + 2, 80, 14),
               (atLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop, QString::number(d / 1000, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(separator_)));
  }
  for (double a = std::ceil(amin_ / astep) * astep; a <= amax_; a += astep) {
    const double y = toWidget(0, a).y();
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(text);
    // Clear of the points on the axis (the start's hollow point is 4 px wide).
    p.drawText(QRectF(0, y - 7, kLeft - 9, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(a, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(separator_)));
  }
  p.setPen(text);
  p.drawRect(area);
  p.drawText(QRectF(area.left(), height() - 14, area.width(), 14), Qt::AlignHCenter,
             QStringLiteral("distance le long du plan (km)"));
  p.save();
  p.translate(10, area.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-60, -8, 120, 14), Qt::AlignCenter, QStringLiteral("altitude (m)"));
  p.restore();

  // The clip reaches 6 px beyond the frame so 4 px points on the edge stay whole while lines
  // outside the ranges are cut.
  p.setClipRect(area.adjusted(-6, -6, 6, 6));
  p.setRenderHint(QPainter::Antialiasing, true);
  // The planned altitudes, joined.
  const auto& pts = profile_.points;
  p.setPen(QPen(FlightColours::leg, 1.5, Qt::DashLine));
  for (size_t i = 1; i < pts.size(); ++i)
    p.drawLine(toWidget(pts[i - 1].distance, pts[i - 1].altitude), toWidget(pts[i].distance, pts[i].altitude));
  // The flown preview in the speed bands' colours.
  const auto& f = profile_.flown;
  for (size_t i = 1; i < f.size(); ++i) {
    // Each segment takes the band colour of its later sample's speed.
    p.setPen(QPen(bandColour(f[i].speed), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(toWidget(f[i - 1].distance, f[i - 1].altitude), toWidget(f[i].distance, f[i].altitude));
  }
  // The waypoints with their leg numbers; the start as a hollow point.
  std::vector<QPointF> at;
  std::vector<int> legs;
  for (size_t i = 0; i < pts.size(); ++i) {
    at.push_back(toWidget(pts[i].distance, pts[i].altitude));
    // The start is an outlined hollow circle; every other point is filled with no outline.
    p.setPen(i == 0 ? QPen(FlightColours::waypoint, 1.5) : Qt::NoPen);
    p.setBrush(i == 0 ? QBrush(Qt::NoBrush) : QBrush(FlightColours::waypoint));
    p.drawEllipse(at.back(), 4, 4);
    legs.push_back(pts[i].leg);
  }
  p.setPen(FlightColours::waypoint);
  // The start named as the plan view names it.
  if (!at.empty()) p.drawText(at.front() + QPointF(6, -6), QStringLiteral("base"));
  if (at.size() > 1) {
    // Labels skip the start, which is named "base" instead, so its leg 0 never joins a group.
    for (const WaypointLabel& l :
         waypointLabels(std::vector<QPointF>(at.begin() + 1, at.end()), std::vector<int>(legs.begin() + 1, legs.end())))
      p.drawText(l.at + QPointF(6, -6), l.text);
  }
}

}  // namespace navsim
