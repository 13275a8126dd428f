/*
 * Paints the top of a canvas image in a widget, either at its own size from the top left or scaled
 * to fit with its aspect kept. The scaled copy is cached and remade only after imageChanged() or a
 * size change. A vehicle ring drawn over the picture is placed by mapping a canvas pixel into the
 * picture rectangle.
 */
#include "navmap/app/mapview.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace navmap {

QRect fitRect(QSize picture, QSize area) {
  // Integer centring: picture 800×400 in area 600×600 scales to 600×300 at (0, 150).
  if (picture.isEmpty() || area.isEmpty()) return {};
  const QSize size = picture.scaled(area, Qt::KeepAspectRatio);
  return {QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

MapView::MapView(const nav::Image* image, QSize picture, QWidget* parent)
    : QWidget(parent), image_(image), picture_(picture) {
  // Every pixel is painted by paintEvent: no erase before it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapView::setFit(bool fit) {
  // Nothing is repainted when the mode does not change.
  if (fit == fit_) return;
  fit_ = fit;
  update();
}

QRect MapView::pictureRect() const { return fit_ ? fitRect(picture_, size()) : QRect(QPoint(0, 0), picture_); }

// Marks the cached scaled copy as out of date; the next paint remakes it.
void MapView::imageChanged() {
  stale_ = true;
  update();
}

QImage MapView::source() const {
  // A missing image, or one with fewer pixels than width × height, gives a null image, and
  // paintEvent then fills everything with the face colour.
  if (!image_ || image_->width <= 0 || image_->height <= 0 ||
      image_->pixels.size() < static_cast<size_t>(image_->width) * static_cast<size_t>(image_->height))
    return {};
  // The rows keep the full canvas width as their stride (4 bytes a pixel), so the width and height
  // shown can be cut to picture_ without copying.
  return QImage(reinterpret_cast<const uchar*>(image_->pixels.data()), std::min(image_->width, picture_.width()),
                std::min(image_->height, picture_.height()), static_cast<qsizetype>(image_->width) * 4,
                QImage::Format_RGB32);
}

void MapView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion dirty = event->region();
  const QImage shown = source();
  const QRect where = shown.isNull() ? QRect() : pictureRect();
  if (!where.isEmpty()) {
    // At 100 % only the dirty rectangles are copied, each offset by the picture's top left.
    if (where.size() == shown.size()) {
      for (const QRect& r : dirty.intersected(where)) painter.drawImage(r.topLeft(), shown, r.translated(-where.topLeft()));
    } else {
      // Averaged down (or smoothed up) once per change of picture or size.
      if (stale_ || scaled_.size() != where.size()) {
        scaled_ = shown.scaled(where.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stale_ = false;
      }
      for (const QRect& r : dirty.intersected(where))
        painter.drawImage(r.topLeft(), scaled_, r.translated(-where.topLeft()));
    }
  }
  // Around the picture, the window's face colour.
  const QColor face = QColor::fromRgb(nav::toArgb(nav::clBtnFace));
  // Painting the area outside the picture as well is what the opaque-paint attribute requires.
  for (const QRect& r : dirty.subtracted(where)) painter.fillRect(r, face);
  if (const std::optional<QPointF> v = vehicleAt()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(*v, 9, 9);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(*v, 9, 9);
  }
}

void MapView::setVehicle(std::optional<QPoint> canvasPixel) {
  const auto around = [this](const std::optional<QPointF>& at) {
    // 26 pixels cover the 9-pixel ring plus half of its 4-pixel pen on each side.
    return at ? QRectF(*at - QPointF(13, 13), QSizeF(26, 26)).toAlignedRect() : QRect();
  };
  const QRect before = around(vehicleAt());
  vehicle_ = canvasPixel;
  // Both the old and the new spot are repainted, so the previous ring is erased.
  update(before.united(around(vehicleAt())));
}

std::optional<QPointF> MapView::vehicleAt() const {
  if (!vehicle_) return std::nullopt;
  const QRect where = pictureRect();
  if (where.isEmpty() || picture_.isEmpty()) return std::nullopt;
  // Takes the centre of the canvas pixel (+0.5). With a 400-pixel-wide fit of an 800-pixel
  // picture, pixel 100 shows at left + 50.25.
  return QPointF(where.left() + (vehicle_->x() + 0.5) * where.width() / picture_.width(),
                 where.top() + (vehicle_->y() + 0.5) * where.height() / picture_.height());
}

}  // namespace navmap
