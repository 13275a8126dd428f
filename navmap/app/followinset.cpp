/*
 * Keeps the positions handed to it (the latest kKept) and draws them as a close-up around the
 * latest one. Each add() recomputes, through fit(), the metre offsets from metresAround(), the
 * metres per pixel and the centre; paintEvent() then maps those offsets to pixels with north up
 * and draws the track, the ring and a scale bar sized by scaleBarMetres(). clear() resets the
 * scale to 0, which vehicleAt() takes as "nothing fitted yet".
 */
#include "navmap/app/followinset.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/canvas.h"
#include "common/fpfault.h"
#include "common/speedband.h"

namespace navmap {

namespace {

// Equals 6371000 × π / 180 metres per degree of arc.
constexpr double kMetresPerDegree = 111195.0;  // on a sphere of 6371 km
// Used both for the fitted width (kSide - 2 × kMargin = 208 px) and for the scale bar's left end.
constexpr int kMargin = 16;                    // pixels kept free round the track

QColor colourOf(nav::TColor c) { return QColor::fromRgb(nav::toArgb(c)); }

}  // namespace

// The latest position becomes (0, 0). Longitude differences shrink by the cosine of the latest
// latitude: at 60° a point 0.001° east lies about 111195 × 0.001 × 0.5 ≈ 55.6 m east. Empty input
// gives an empty result.
std::vector<QPointF> metresAround(const std::vector<FollowedPosition>& positions) {
  std::vector<QPointF> out;
  if (positions.empty()) return out;
  const FollowedPosition& last = positions.back();
  const double cosLat = std::cos(last.latitude * M_PI / 180);
  out.reserve(positions.size());
  for (const FollowedPosition& p : positions)
    out.emplace_back((p.longitude - last.longitude) * kMetresPerDegree * cosLat,
                     (p.latitude - last.latitude) * kMetresPerDegree);
  return out;
}

double scaleBarMetres(double span) {
  // span 208 gives want 52 and power 10; 5 × 10 = 50 ≤ 52, so the bar is 50 m. For span 30, want
  // is held at 10, so the bar is 10 m.
  const double want = std::max(10.0, span / 4);
  const double power = std::pow(10.0, std::floor(std::log10(want)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= want) return step * power;
  return power;
}

FollowInset::FollowInset(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  setToolTip(QStringLiteral("Le suivi de près : les positions lues dans carte.txt autour de la dernière, en mètres, "
                            "à une échelle où le véhicule (l'anneau) se voit avancer ; la barre donne l'échelle. "
                            "La carte du monde, elle, ne bouge que d'un pixel pour quelque 25 km."));
}

void FollowInset::add(const FollowedPosition& p) {
  nav::FpFlagsGuard keepFlags;
  positions_.push_back(p);
  // Drops the oldest positions so that only the latest kKept remain.
  if (positions_.size() > kKept) positions_.erase(positions_.begin(), positions_.begin() + (positions_.size() - kKept));
  fit();
  update();
}

void FollowInset::clear() {
  positions_.clear();
  metres_.clear();
  metresPerPixel_ = 0;
  update();
}

void FollowInset::fit() {
  metres_ = metresAround(positions_);
  // The bounds start at 0, so the latest position at the origin always lies inside them.
  double left = 0, right = 0, bottom = 0, top = 0;
  for (const QPointF& m : metres_) {
    left = std::min(left, m.x()), right = std::max(right, m.x());
    bottom = std::min(bottom, m.y()), top = std::max(top, m.y());
  }
  // A track smaller than kLeastSpan is shown 200 m wide: 200 / 208 ≈ 0.96 m per pixel.
  const double span = std::max({right - left, top - bottom, kLeastSpan});
  metresPerPixel_ = span / (kSide - 2 * kMargin);
  centre_ = QPointF((left + right) / 2, (bottom + top) / 2);
}

QPointF FollowInset::vehicleAt() const {
  // Only before any position or after clear(); the widget centre is returned then.
  if (metresPerPixel_ <= 0) return QPointF(width() / 2.0, height() / 2.0);
  // The latest position is at metre (0, 0). Screen y grows downward, so the north offset is added.
  return QPointF(width() / 2.0 - centre_.x() / metresPerPixel_, height() / 2.0 + centre_.y() / metresPerPixel_);
}

void FollowInset::paintEvent(QPaintEvent*) {
  nav::FpFlagsGuard keepFlags;
  QPainter p(this);
  p.fillRect(rect(), QColor(250, 250, 245));
  p.setPen(QColor(160, 160, 160));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::black);
  if (positions_.empty()) {
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("suivi de près :\nen attente d'une position"));
    return;
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  // Same mapping as vehicleAt(): centre_ at the widget centre, north up.
  const auto at = [&](const QPointF& m) {
    return QPointF(width() / 2.0 + (m.x() - centre_.x()) / metresPerPixel_,
                   height() / 2.0 - (m.y() - centre_.y()) / metresPerPixel_);
  };
  // The track in the speed bands' colours, as on the map.
  for (size_t i = 1; i < metres_.size(); ++i) {
    // Each segment takes the colour of the speed at its later end.
    p.setPen(QPen(colourOf(nav::speedBandColour(positions_[i].speed)), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(metres_[i - 1]), at(metres_[i]));
  }
  // The vehicle: a ring, black round white, over the track.
  const QPointF v = at(metres_.back());
  // A wide white ring under a narrow black one leaves a white edge round the black ring, so it
  // shows over any track colour.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 4));
  p.drawEllipse(v, 7, 7);
  p.setPen(QPen(Qt::black, 2));
  p.drawEllipse(v, 7, 7);
  // The scale bar, bottom left.
  const double bar = scaleBarMetres(metresPerPixel_ * (kSide - 2 * kMargin));
  const double px = bar / metresPerPixel_;
  const QPointF a(kMargin, height() - 10), b(kMargin + px, height() - 10);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(a, b);
  p.drawLine(a, a - QPointF(0, 4));
  p.drawLine(b, b - QPointF(0, 4));
  // Lengths of 1000 m or more are labelled in kilometres, for example 2000 as "2 km".
  p.drawText(QRectF(b.x() + 4, height() - 20, 100, 14), Qt::AlignLeft | Qt::AlignVCenter,
             bar >= 1000 ? QStringLiteral("%1 km").arg(bar / 1000) : QStringLiteral("%1 m").arg(bar));
}

}  // namespace navmap
