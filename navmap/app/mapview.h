#pragma once
// The map window's picture on screen: the top of the canvas the handlers
// draw on (the world map and what is drawn over it), shown either pixel for
// pixel ("100 %", in a scroll area) or scaled to the widget with its aspect
// kept ("ajuster"). Only the display scales: the canvas, and so the
// snapshots and batch pictures, are never touched.

#include <QImage>
#include <QPointF>
#include <optional>
#include <QSize>
#include <QWidget>

#include "common/canvas.h"

namespace navmap {

// Where a picture of size `picture` shows in an area of size `area` when it
// is scaled to fit: as large as the area allows with its aspect kept, centred.
// Empty when either size is empty.
QRect fitRect(QSize picture, QSize area);

class MapView : public QWidget {
  Q_OBJECT
 public:
  // Shows the top `picture` pixels of `image` (the canvas, which outlives
  // the view).
  MapView(const nav::Image* image, QSize picture, QWidget* parent = nullptr);

  // Scaled to the widget, or pixel for pixel from its top left.
  bool fit() const { return fit_; }
  void setFit(bool fit);

  // Where the picture shows in the widget.
  QRect pictureRect() const;

  // Schedules a repaint of what was drawn (coalesced by Qt).
  void imageChanged();

  // The vehicle's mark, a ring drawn over the picture at this canvas pixel
  // (the following's latest position), so that it shows where the track
  // hides under the route; none without one. Never drawn on the canvas.
  void setVehicle(std::optional<QPoint> canvasPixel);
  // Where the mark shows in the widget, when there is one.
  std::optional<QPointF> vehicleAt() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture, over the canvas's pixels (no copy).
  QImage source() const;

  const nav::Image* image_;
  QSize picture_;
  bool fit_ = false;
  QImage scaled_;  // the picture at the fit size, remade when stale
  std::optional<QPoint> vehicle_;
  bool stale_ = true;
};

}  // namespace navmap
